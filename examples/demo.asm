; demo.asm: a small program that shows every addressing type.
        .SIZE 8192
KEYS:   .EQU $3         ; .EQU names a value: here the ports
LEDS:   .EQU 2
start:  clr             ; Implied: no operand
        inp KEYS        ; DirectPage: a 4-bit operand added to the opcode,
        out LEDS        ; ... a name, as here, or a number
        sta 5
        add #5          ; Immediate: a small value fits the opcode byte
        add #$1F        ; a larger one takes a second byte
        lda #$300       ; above 255, lda keeps the page digit: $300 gives 03
        ldj loop        ; a label used before its definition (forward)
loop:   sub #1
        ldj done        ; another forward reference
        jeq 0           ; jumps are DirectPage; the operand adds to the opcode
        ldj loop        ; a label used after its definition (backward)
        jmp 0
        .ORG $0100
done:   sta [i]         ; Indirect
        awd [i]
        wai
digits: .BYTE $3F,$06,$5B,$4F,$66,$6D,$7D,$07,$7F,$6F ; 0 to 9 for a seven-segment display
