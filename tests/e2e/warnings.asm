; warnings only
	lda #$310
	out $10
	inp -1
