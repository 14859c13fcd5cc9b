print def yield len self None True TRUE Print
__init__ __a__ __x ___x__ _x_ __future__ __import__ __ab___
rb'x' r'\d' u"x" ur'x' UR"x" Ur xyz ub"y" u r
a == b; a <> b; a <= b >= c; x ** 2 // 3 $ ? @ `x`
# a comment with 'quotes' and """triple"""
