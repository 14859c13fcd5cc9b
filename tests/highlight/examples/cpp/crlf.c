#define A \
  1
/* open

close */ "s
t" x;
asm {
 mov }
