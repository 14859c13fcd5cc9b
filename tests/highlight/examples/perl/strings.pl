my $s = "a\"b" . 'a\'b' . "tab\there";
my $t = """triple""" . "a\\" . 'unclosed
print "unclosed\
# comment with "quotes" and 'more'
=pod
`ls -l` ∑ café
