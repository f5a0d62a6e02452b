; main.asm: the library, the ports and a font
lib:	.INCLUDE "lib/io.asm"
	.INCLUDE "ports.asm"
font:	.INCBIN "font.bin"
	.INCBIN font.bin
	.INCLUDE "lib/io.asm"
	.INCLUDE "gone.asm"
	ldj font
