void f() {
  asm { mov eax, 1 }
  asm mov eax, ebx
  inc eax;
  int after;
  __asm {
    push ebp /* saved */
    mov ebp, esp ; not the end
    db "text", 0
    /* block
       comment */ pop ebp
    // line comment
  }
  _asm nop; int x = 1;
  asm /* c */ { db "open
still" }
  asm db "open
still" ; int y;
  asm {
#define INSIDE 1
  int z;
  asm { asm } @ ; }
  asm mov; asm { { } x
}
