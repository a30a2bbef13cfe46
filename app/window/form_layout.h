// Where the main window's controls go. The form is designed for a client area of 495 x 343
// at a text height of 13, in a window no smaller than 511 x 379 with its frame; ScaledForm
// scales every designed position and size to the text height of the font in use,
// PlaceControls follows a client area of any size by each control's anchors, and
// ClientMinimum keeps the outer size from going below the designed smallest. Pure
// arithmetic: the window applies it, nothing here touches a widget.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace htmltitles {

inline constexpr int kDesignTextHeight = 13;

// The form as designed, or scaled to another text height.
struct FormDesign {
  QSize client;
  // The smallest size of the whole window, frame and title bar included.
  QSize outer_minimum;
  // The labels size themselves to their text; only their top-left corner is designed.
  QPoint label1;
  QPoint label2;
  QPoint label3;
  QRect edit;
  QRect button;
  QRect memo;
  int label3_font_pixels = 0;
};

// Every position, size and Label3's font scaled by text_height / 13 as MulDiv rounds.
FormDesign ScaledForm(int text_height);

// The places of the controls that follow the client area's size; the two upper labels
// never move.
struct AnchoredPlaces {
  QRect edit;     // left, top and right: stretches with the width
  QRect button;   // top only: its centre stays at the same fraction of the width
  QRect memo;     // all four edges: stretches both ways
  QPoint label3;  // left and bottom: keeps its distance to the bottom edge
};

AnchoredPlaces PlaceControls(const FormDesign& form, QSize client);

// The smallest client area that keeps the window with this frame at outer_minimum or larger;
// never negative, however wide the frame.
QSize ClientMinimum(const FormDesign& form, QMargins frame);

}  // namespace htmltitles
