/** doc

*/ int x;
/* a */ b
// x /* y
int after;
/**/ int closed;
/***/ int alsoClosed;
/* one
   two */ three
/** open at end
still doc */ end
Class String System Integer strictfp assert goto const
$value café _under $1
0x7FL 123L 1.5f .5e3 1..2 0XabcDEFl 1e+5 2E-3 077 1.e2
x >>>= 2; a->b; a...b; p::q
@Override @interface @ @1x
"say \"hi\"" '\u0041' "a\\" '\'' "open
"" """three""" 'x
# \ ` ~ ? :
a%=b&=c|=d^=e*=f/=g!=h==i<=j>=k<<l>>m
