// SPDX-License-Identifier: MIT
#ifndef TARVIK_WINDOWPLACEMENT_H
#define TARVIK_WINDOWPLACEMENT_H

#include <QList>
#include <QRect>

// The least of a window's caption that must lie on a screen for the user
// to see it and take hold of it: this wide, and the caption's whole height.
inline constexpr int VisibleCaptionWidthPx = 100;

// Where a window whose stored outer bounds are `stored` is shown, given the
// screens' available areas (screen coordinates, the taskbars left out) and
// the height of its caption in pixels. A window larger than the screen it
// stands on is cut to that screen's size and moved onto it whole. A window that would show less of
// its caption than VisibleCaptionWidthPx by captionHeight (saved on a larger
// screen, or on one that is gone) goes to the top-left of `fallback`
// instead, moved inside the first area where it would stick out. Without
// areas the stored bounds are kept.
QRect placeOnScreens(const QRect &stored, const QPoint &fallback, const QList<QRect> &areas,
                     int captionHeight);

#endif
