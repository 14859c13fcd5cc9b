// Syntax highlighting
function printNumber()
{
  var number = 1234;
  var x;
  document.write("The number is " + number);
  for (var i = 0; i <= number; i++)
  {
    x++;
    x--;
    x += 1.0;
  }
  i += @; // illegal character
}
body.onLoad = printNumber;

/* A small widget, written the old way:
   prototype methods, string building and timers. */
function Ticker(id, delay) {
  this.node = document.getElementById(id);
  this.delay = delay || 1000;
  this.count = 0x1F;
}

Ticker.prototype.start = function () {
  var self = this;
  this.timer = window.setInterval(function () { self.tick(); }, this.delay);
};

Ticker.prototype.tick = function () {
  if (this.count <= 0) {
    clearInterval(this.timer);
    return;
  } else if (typeof this.node.onClick === 'function') {
    this.node.onClick();
  }
  this.node.innerHTML = 'Left: ' + this.count-- + " of " + Math.round(Math.PI * 1.5e+3);
};

class Queue extends Array {
  constructor(...items) { super(...items); }
  async drain() {
    while (this.length > 0) {
      await this.shift();
    }
  }
}

const parsed = parseInt("42", 10) % 7;
let flags = a && b || !c;
flags |= 4; flags &= ~1; flags ^= 2;
var arrow = (a, b) => a->b;
var re = /ab+c/i;
$(document).ready(function () { alert(`template ${x}`); });
