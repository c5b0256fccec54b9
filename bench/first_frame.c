/* Launch to first page on screen, as a user waits for it, for any X11 viewer.
 *
 * Starts COMMAND on the X server of $DISPLAY and watches the screen through
 * the DAMAGE extension, so nothing is read while nothing is drawn. After each
 * burst of drawing it reads a band across the middle of the viewer's window
 * (the middle fifth of its height, where a page shows under any tool bar) and
 * notes when its contents last changed. Once the window has been still for
 * SETTLE_MS, the figure is the time from launch to that last change: the
 * moment the page first looked as it finally does.
 *
 * Usage: first_frame SETTLE_MS COMMAND [ARG ...]
 * Prints "first_frame_ms: N" and "window_ms: N" (when the window appeared);
 * exits 1 when no window showed within 20 s. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* The largest mapped top-level window: the viewer's own, once it shows. */
static Window viewer_window(Display* dpy, Window root, XWindowAttributes* found) {
  Window unused, *children = NULL, best = 0;
  unsigned count = 0;
  long best_area = 0;
  if (!XQueryTree(dpy, root, &unused, &unused, &children, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    const long area = (long)a.width * a.height;
    if (a.width < 32 || a.height < 32 || area <= best_area) continue;
    best = children[i];
    best_area = area;
    *found = a;
  }
  if (children) XFree(children);
  return best;
}

/* FNV-1a over the band's pixels; equal bands give equal hashes. */
static uint64_t band_hash(Display* dpy, Window root, const XWindowAttributes* a) {
  const int band_h = a->height / 5 > 0 ? a->height / 5 : 1;
  XImage* image = XGetImage(dpy, root, a->x, a->y + (a->height - band_h) / 2, (unsigned)a->width,
                            (unsigned)band_h, AllPlanes, ZPixmap);
  if (!image) return 0;
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < image->height; ++y) {
    const unsigned char* row = (const unsigned char*)image->data + (size_t)y * image->bytes_per_line;
    for (int x = 0; x < image->width * image->bits_per_pixel / 8; ++x) {
      h ^= row[x];
      h *= 1099511628211ull;
    }
  }
  XDestroyImage(image);
  return h;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: first_frame SETTLE_MS COMMAND [ARG ...]\n");
    return 2;
  }
  const double settle_ms = atof(argv[1]);
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "first_frame: cannot open the display\n");
    return 2;
  }
  int damage_event, damage_error;
  if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) {
    fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
    return 2;
  }
  const Window root = DefaultRootWindow(dpy);
  const Damage damage = XDamageCreate(dpy, root, XDamageReportNonEmpty);
  XSync(dpy, False);

  const double start = now_ms();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (child < 0) return 2;

  double window_ms = -1, changed_ms = -1, last_damage = start;
  uint64_t last_hash = 0;
  int have_hash = 0;
  const int fd = ConnectionNumber(dpy);
  for (;;) {
    const double t = now_ms();
    if (window_ms < 0 && t - start > 20000) break;
    if (window_ms >= 0 && t - last_damage > settle_ms) break;
    int damaged = 0;
    while (XPending(dpy)) {
      XEvent event;
      XNextEvent(dpy, &event);
      if (event.type == damage_event + XDamageNotify) damaged = 1;
    }
    if (damaged) {
      XDamageSubtract(dpy, damage, None, None);
      last_damage = now_ms();
      XWindowAttributes a = {0};
      if (viewer_window(dpy, root, &a)) {
        if (window_ms < 0) window_ms = last_damage - start;
        const uint64_t h = band_hash(dpy, root, &a);
        if (!have_hash || h != last_hash) changed_ms = last_damage - start;
        last_hash = h;
        have_hash = 1;
      }
      continue;
    }
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    struct timeval wait = {0, 5000};
    if (select(fd + 1, &fds, NULL, NULL, &wait) < 0 && errno != EINTR) break;
  }
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  if (window_ms < 0) {
    fprintf(stderr, "first_frame: no window showed within 20 s\n");
    return 1;
  }
  printf("first_frame_ms: %.0f\nwindow_ms: %.0f\n", changed_ms, window_ms);
  return 0;
}
