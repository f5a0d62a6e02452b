; directive values as the word after the name
	nop
	.ORG	$40
	clr
	.ORG $10 ; start of table
	nop
	.ORG $1G
	clr ; see .ORG docs
	.SIZE
	.SIZE 16384 ; large
	nop
