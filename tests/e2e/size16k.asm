; a 16K image
	.ORG $1FFE
	ldj #$FED
	sub #$FE
	.SIZE $4000
	.ORG $3FFF
top:	add #$80
	.ORG $1000
	add #$0F
