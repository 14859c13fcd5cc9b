Math.PI math null Null NaN nan If if
onClick onclick onLoad ONLOAD getUTCMilliseconds zIndex MAX_VALUE _x x_1
a==b x-- y->z a!==b c>>=d e<=f g...h i..j k&&=l
0xFFn 0XAbc 1.5e+3 1.5E-3 1e 1..2 3. 4.5.6 0x 007 .5
'it\'s' "a\\" "no end
"say 'hi'" 'say "hi"' "" ''
'''abc'''
"""x""" """
/* a
   { not a fold }

b */ c
/* one */ /* two */ code /*/ still open
*/ /**/ end
{ { } }
// { no fold here
x /= 2; y / 3; // done
$(x) @ # ^ \ ` é日本
} }
	tab	and  spaces  
a%=b%c *=*  +=++ -=
'{' "}" /* } */ {
}
