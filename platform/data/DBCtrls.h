// TDBNavigator: a row of buttons that moves through a table and edits it, each
// enabled only where its action makes sense for the table's position and state.
#pragma once

#include <QToolButton>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "data/DB.h"

enum TNavigateBtn : uint8_t {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh
};
constexpr int kNavigateButtonCount = 10;

class TNavButtonSet {
 public:
  constexpr TNavButtonSet() = default;
  constexpr TNavButtonSet(std::initializer_list<TNavigateBtn> buttons) {
    for (TNavigateBtn b : buttons) FBits = uint16_t(FBits | (1u << b));
  }
  constexpr bool Contains(TNavigateBtn b) const { return (FBits >> b) & 1u; }

 private:
  uint16_t FBits = 0;
};

using TNavClick = std::function<void(TObject* Sender, TNavigateBtn Button)>;

class TDBNavigator : public QWidget, public TComponent {
 public:
  explicit TDBNavigator(QWidget* parent = nullptr);
  ~TDBNavigator() override;

  TDataSource* DataSource() const { return FLink.DataSource(); }
  void SetDataSource(TDataSource* Value) { FLink.SetDataSource(Value); }
  TNavButtonSet VisibleButtons() const { return FVisibleButtons; }
  void SetVisibleButtons(TNavButtonSet Value);
  // Asks "Delete record?" before Delete.
  bool ConfirmDelete = true;
  // After the button's action has been carried out on the table.
  TNavClick OnClick;

  // What a press of the button does; errors of the table reach the caller.
  void BtnClick(TNavigateBtn Button);
  QToolButton* Buttons(TNavigateBtn Button) const { return FButtons[Button]; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  class TNavDataLink : public TDataLink {
   public:
    explicit TNavDataLink(TDBNavigator* Owner) : FOwner(Owner) {}
    void DataSetChanged() override { FOwner->UpdateButtons(); }

   private:
    TDBNavigator* FOwner;
  };

  TNavDataLink FLink{this};
  std::array<QToolButton*, kNavigateButtonCount> FButtons{};
  TNavButtonSet FVisibleButtons{nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                                nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};

  void UpdateButtons();
  void LayoutButtons();
};
