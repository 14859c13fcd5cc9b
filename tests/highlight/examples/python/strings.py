s = "a\"b" + "a\\" + 'it\'s' + "\\\"" + ''
t = 'abc\
def' + 1
u = "two\
still \
done"
v = 'open
w = """doc
more """ x
'''one
\''' still
'''
"""\"""" z
"""a\"\""" tail"""
