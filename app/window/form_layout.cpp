/*
 * Computes the window's geometry in two steps: ScaledForm turns the fixed design into one for the
 * font's text height, then PlaceControls fits that scaled form to the actual client area.
 * ClientMinimum takes the same scaled form, so all three must work from one text height.
 */
#include "app/window/form_layout.h"

#include "app/window/mul_div.h"

namespace htmltitles {
namespace {

constexpr FormDesign kDesigned{
    .client = QSize(495, 343),
    .outer_minimum = QSize(511, 379),
    .label1 = QPoint(63, 32),
    .label2 = QPoint(63, 144),
    .label3 = QPoint(63, 311),
    .edit = QRect(63, 48, 369, 21),
    .button = QRect(179, 104, 137, 25),
    .memo = QRect(63, 160, 369, 145),
    .label3_font_pixels = 13,
};

// Scales each value on its own, as the layout was scaled field by field when designed.
class Scaler {
 public:
  explicit Scaler(int text_height) : text_height_(text_height) {}

  int operator()(int value) const { return MulDiv(value, text_height_, kDesignTextHeight); }
  QPoint operator()(QPoint point) const { return {(*this)(point.x()), (*this)(point.y())}; }
  QSize operator()(QSize size) const { return {(*this)(size.width()), (*this)(size.height())}; }
  QRect operator()(const QRect& rect) const {
    // Corner and size are scaled apart, so controls designed equally large stay equal wherever
    // they stand.
    return {(*this)(rect.topLeft()), (*this)(rect.size())};
  }

 private:
  int text_height_;
};

}  // namespace

// At a text height of 16 the client width becomes 495 * 16 / 13 = 609.2, so 609; at 13 everything
// keeps its designed value.
FormDesign ScaledForm(int text_height) {
  const Scaler scaled(text_height);
  return {
      .client = scaled(kDesigned.client),
      .outer_minimum = scaled(kDesigned.outer_minimum),
      .label1 = scaled(kDesigned.label1),
      .label2 = scaled(kDesigned.label2),
      .label3 = scaled(kDesigned.label3),
      .edit = scaled(kDesigned.edit),
      .button = scaled(kDesigned.button),
      .memo = scaled(kDesigned.memo),
      .label3_font_pixels = scaled(kDesigned.label3_font_pixels),
  };
}

AnchoredPlaces PlaceControls(const FormDesign& form, QSize client) {
  // What the designed client area has beyond each control keeps the same at any size.
  const int extra_width = client.width() - form.client.width();
  // Negative when the client area is smaller than the form's, which shrinks the memo and moves
  // label3 up.
  const int extra_height = client.height() - form.client.height();

  // Designed centre: 179 + 137 / 2 = 247. In a client 695 wide it moves to 247 * 695 / 495 = 347,
  // so the left edge is 347 - 68 = 279. Subtracting the same truncated half gives back exactly 179
  // at the designed width.
  const int button_centre = form.button.left() + form.button.width() / 2;
  const int button_left =
      MulDiv(button_centre, client.width(), form.client.width()) - form.button.width() / 2;

  return {
      .edit =
          QRect(form.edit.topLeft(), QSize(form.edit.width() + extra_width, form.edit.height())),
      .button = QRect(QPoint(button_left, form.button.top()), form.button.size()),
      .memo = QRect(form.memo.topLeft(), form.memo.size() + QSize(extra_width, extra_height)),
      .label3 = QPoint(form.label3.x(), form.label3.y() + extra_height),
  };
}

QSize ClientMinimum(const FormDesign& form, QMargins frame) {
  const QSize frame_size(frame.left() + frame.right(), frame.top() + frame.bottom());
  // With a frame 16 wide and 36 high in total, 511 x 379 leaves 495 x 343.
  return (form.outer_minimum - frame_size).expandedTo(QSize(0, 0));
}

}  // namespace htmltitles
