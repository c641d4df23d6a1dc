// A drop-down list of the sixteen standard colours, each with a swatch.
#pragma once

#include <QComboBox>

#include "types/Types.h"

class TColorBox : public QComboBox {
 public:
  explicit TColorBox(QWidget* parent = nullptr);
  TColor Selected() const;
  // Picks the listed colour; a colour that is not listed leaves the box as it is.
  void SetSelected(TColor Value);
};
