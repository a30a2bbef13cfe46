// Where the main window's controls go. The form is designed for a client area of 495 x 343
// at a text height of 13; ScaledForm scales every designed position and size to the text
// height of the font in use, and PlaceControls follows a client area of any size by each
// control's anchors. Pure arithmetic: the window applies it, nothing here touches a widget.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace htmltitles {

inline constexpr int kDesignTextHeight = 13;

// The form as designed, or scaled to another text height.
struct FormDesign {
  QSize client;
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

}  // namespace htmltitles
