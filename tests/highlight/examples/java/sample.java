/* Java syntax highlighting */
package org.example.demo;

import java.util.*;
import java.util.function.Function;

/**
 * Example class with a documentation comment
 * that spans several lines.
 */
@SuppressWarnings("unchecked")
public final class Sample<T> extends Base implements Runnable {
  private static final long SERIAL = 0x7FL;
  protected volatile int count = 0;
  private transient String name = "Hello \"world\"";
  private char tab = '\t', quote = '\'', uni = '\u0041';

  /** Entry point. */
  public static void main(String[] args) throws Exception {
    int i = 0;
    for (i = 0; i < 10; i++)
      System.out.println("Hello world" + i);
    double d = 1.5e-3 + .25 + 3.0d + 1.5f;
    long mask = ~0L >>> 3;
    mask >>>= 2; mask <<= 1; mask ^= 0xFF;
    boolean ok = i != 0 && (mask & 1) == 1 || !true;
    Function<Integer, Integer> f = x -> x * 2;
    Object o = ok ? null : new int[] {1, 2, 3};
    if (o instanceof int[] arr && arr.length > 0) {
      assert arr[0] == 1 : "first";
    }
    switch (i) {
      case 1: break;
      default: continue;
    }
  }

  @Override
  public synchronized void run() {
    try {
      this.count += super.hashCode() % 7;
    } catch (RuntimeException e) { /* ignored */
    } finally {
      count--; // done
    }
  }

  native void peek(); strictfp double calc() { return 1..2; }
  String text = """
      a text block""";
}
