; io.asm: writes to the port
	bad
	out PORT
	.INCLUDE "io.asm"
