/*
 * Implements Stat and the registry of static statistics. The constructor queues static instances
 * in a function-local queue. FlushStats prints a header, then terminates and drops every queued
 * one. Each destructor terminates again and removes itself if it is still queued.
 */
#include "Kr/Stat.h"

#include <algorithm>
#include <ostream>

#include "Kr/FileIO.h"
#include "Kr/Kr.h"
#include "Kr/Queue.h"

namespace {

int kr_init = Kr_init();

Queue<Stat*>& Stats() {
  // A function-local static exists when first used, even if a static Stat in another file is
  // constructed first.
  static Queue<Stat*> q;
  return q;
}

}  // namespace

Stat::Stat(const char* name, int print, int isstatic)
    : _name(name), _print(print), _n(0), _isum(0.), _isum2(0.), _imin(1e30f), _imax(-1e30f),
      _isstatic(isstatic != 0) {
  // The per-value file is opened only for named statistics.
  if (name && GetenvValue("STATFILES")) {
    krwarning("Creating Statfiles");
    _pfi.reset(new WFile(hform("Statfile.%.90s", name)));
  }
  if (_isstatic) Stats().enqueue(this);
}

Stat::~Stat() {
  terminate();
  if (_isstatic) {
    Queue<Stat*>& q = Stats();
    if (q.contains(this)) {
      Queue<Stat*> rest;
      // Draining and re-queuing the other entries removes this one and keeps their order.
      while (!q.empty()) {
        Stat* s = q.dequeue();
        if (s != this) rest.enqueue(s);
      }
      q.addtoend(rest);
    }
  }
}

void Stat::output(float f) { (*_pfi)() << f << '\n'; }

void Stat::operator+=(const Stat& s) {
  // Only raises a warning when a value file is open.
  if (_pfi) assertw1(!_pfi);
  _n += s._n;
  _isum += s._isum;
  _isum2 += s._isum2;
  _imin = std::min(_imin, s._imin);
  _imax = std::max(_imax, s._imax);
}

void Stat::zero() {
  if (_pfi) assertw1(!_pfi);
  _n = 0;
  _isum = _isum2 = 0.;
  _imin = 1e30f;
  _imax = -1e30f;
}

float Stat::avg() const {
  if (!_n) {
    assertw1(_n);
    return 0.f;
  }
  return float(_isum / _n);
}

float Stat::var() const {
  if (_n < 2) {
    assertw1(_n>1);
    return 0.f;
  }
  // e.g. values 1 and 3: (10 − 16/2)/1 = 2. The max with 0 absorbs a small negative from rounding.
  return float(std::max(0., (_isum2 - _isum * _isum / _n) / (_n - 1)));
}

float Stat::sdv() const { return macro_sqrt(var()); }

const char* Stat::string() const {
  // Computed directly so an empty or single-value statistic prints without the warnings of avg and
  // var.
  float a = _n ? float(_isum / _n) : 0.f;
  float sd = _n >= 2 ? sdv() : 0.f;
  return hform("(%-7i)%11g:%-11g av=%-11g sd=%g", _n, double(_imin), double(_imax), double(a), double(sd));
}

const char* Stat::namestring() const {
  return hform("%-12.20s%s\n", hform("%.19s:", _name ? _name : "?"), string());
}

std::ostream& operator<<(std::ostream& os, const Stat& s) { return os << s.namestring(); }

void Stat::terminate() {
  if (_print && _n > 0) SHOWDF("%s", namestring());
  // Clearing _print and the file makes a second call, such as from the destructor, print nothing.
  _print = 0;
  _pfi.reset();
}

void FlushStats() {
  Queue<Stat*>& q = Stats();
  if (q.empty()) return;
  bool any = false;
  for (QueueIter<Stat*> qi(q); qi; qi.next())
    if (qi()->printable()) any = true;
  if (any) SHOWDF("Summary of statistics:\n");
  // The queue ends empty, so the later destructors of these statistics find nothing to remove.
  while (!q.empty()) {
    Stat* s = q.dequeue();
    s->terminate();
  }
}
