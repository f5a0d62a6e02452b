; every addressing type, with labels used before and after their definitions
start:	clr
	jmp fwd
	ldj end
	inp $5
	out 15
	add #5
	add #$05
fwd:	sub #200
	ldj #$ABC
	lda #$300
	ldp #7
	sta [i]
	awd [i]
	jeq fwd
	add #start
	sub #end
end:	nop
	ldj end
	lda [i]
