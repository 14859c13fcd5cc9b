#!/usr/bin/env python3
"""Convert temperatures.

Usage: celsius temp1 temp2 ...
"""
import sys


class Converter(object):
    '''Holds a scale.'''

    def __init__(self, offset=32.0, factor=1.8e0):
        self.offset = offset
        self.factor = factor

    def convert(self, value):
        # degrees Fahrenheit
        return value * self.factor + self.offset


if __name__ == '__main__':
    if len(sys.argv) == 1:
        print('Usage: celsius temp1 temp2 ...')
        sys.exit(0)
    for arg in sys.argv[1:]:
        print("%s C = %.1f F" % (arg, Converter().convert(float(arg))))
