; .BYTE tables: items, borders, names before and after, rows of further bytes
SEG:	.EQU $3F
tbl:	.BYTE 1,2,$FF,-1,SEG,LATE
	.BYTE -128,255,0,tbl
	.BYTE -129
	.BYTE 256
	.BYTE 1, 2
	.BYTE 1,,2
	.BYTE
	.BYTE x[,1
	.BYTE $100000000
	.BYTE WIDE
	nop
	.BYTE NOWHERE,9
LATE:	.EQU 7
WIDE:	.EQU -200
	.ORG -3
	.BYTE 1,2,3,4,5,6
	.ORG $1FFB
	.BYTE $A0,$A1,$A2,$A3,$A4,$A5,$A6
	.ORG $0020
over:	.BYTE 10,11,12,13,14
	.ORG $0022
	.BYTE $B0,$B1,$B2
