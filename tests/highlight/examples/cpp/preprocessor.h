#ifndef PREPROCESSOR_H
#define PREPROCESSOR_H
#include <stdio.h>
#include "local//file.h"
#define X 1 // trailing comment
#define MAX(a, b) \
  ((a) > (b) ? (a) : (b))
#define EMPTY_NEXT \

int after_empty;
#define SPACE_AFTER_BACKSLASH \ 
int not_continued;
#if A /* inline */ && B
#if defined(C) /* a comment
   across lines */ && D \
   || E
#endif /* closing */// then a line comment
#define STR "a // b" 'c'
  #  pragma once
x = y # z
#define TWO \\
int after_two;
#define ESCAPED_SLASH \/ /
#define A \
// comment on the continued line
#define B \
/* comment first */ C
#if /* a *//* b */ c
#if /*/ x */ y
#endif
