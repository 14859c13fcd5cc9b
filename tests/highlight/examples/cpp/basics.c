/* Token material to be read word by word rather than compiled: number forms, type words and
   operators stand at file scope, and longer operators sit near the shorter ones they begin with. */
int main(void) { return 0; }
unsigned long x = 0x1FUL; long y = 0XabcdefL + 0x;
double d = 1.5e-3f + 2.E+10 - .5 + 12. + 3e;
float f = 1..2; int r = 7.5.3;
char c; wchar_t w; __int64 big; __int8 small; bool b = true || false;
If NULL Main ASM Int nullptr constexpr _Bool __int128
void __fastcall __closure TForm1::Button1Click(TObject *Sender);
__property int Count = {read=FCount, write=SetCount};
a<<=b; a>>=b; a<<b; a>>b; a<=b; a>=b; a<b; a>b;
a!=b; !a; a%=b; a%b; a&&b; a&=b; a&b; a||b; a|=b; a|b;
a*=b; *p; a++; ++a; a+=b; a+b; a--; a-=b; p->q; p->*q; -a;
a==b; a=b; a^=b; a^b; ~a; a ? b : c; s::t; f(a, b)[i];
va(...); a.b; a..b; a/=b; a/b;
$ident @ @@ `tick` \ back$€x grün 日本
	tab	separated	 	line
