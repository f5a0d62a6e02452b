src/main.asm.out src/main.asm.t7 src/main.asm.p7 src/main.asm.u7 src/main.asm.r7: src/main.asm src/lib/io.asm inc/ports.asm src/font.bin

src/lib/io.asm:

inc/ports.asm:

src/font.bin:
