// The property pane inside the menu and collection editors. The editors talk to
// it through this small interface, so the calling inspector decides what shows
// there (normally a component inspector taking its root and paint style); without
// one the editors use a blank pane that only records its instances.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TPersistent;

class TItemInspector {
 public:
  virtual ~TItemInspector() = default;
  // The widget shown in the editor; it is parented to the editor's pane.
  virtual QWidget* Widget() = 0;
  virtual std::vector<TPersistent*> Instances() const = 0;
  // One instance (null: none).
  virtual void SetInstance(TPersistent* instance) = 0;
  virtual void AddInstance(TPersistent* instance) = 0;
  virtual void DeleteInstance(TPersistent* instance) = 0;
  // 0 shows properties, 1 events.
  virtual void SetMode(int mode) = 0;
  // Writes a value still being typed.
  virtual void ApplyEdit() = 0;
  // Implementations call this after they wrote a value into an instance.
  std::function<void()> OnModified;
};

// Makes the pane for an editor; parent is the editor's pane widget.
using TItemInspectorFactory = std::function<std::unique_ptr<TItemInspector>(QWidget* parent)>;

// The blank pane: a plain widget named "cinItemProperties" that keeps the list
// of instances and the mode it was given.
class TBlankItemInspector : public TItemInspector {
 public:
  explicit TBlankItemInspector(QWidget* parent);
  QWidget* Widget() override { return FWidget; }
  std::vector<TPersistent*> Instances() const override { return FInstances; }
  void SetInstance(TPersistent* instance) override;
  void AddInstance(TPersistent* instance) override;
  void DeleteInstance(TPersistent* instance) override;
  void SetMode(int mode) override { FMode = mode; }
  void ApplyEdit() override { ++FApplyCount; }
  int Mode() const { return FMode; }
  int ApplyCount() const { return FApplyCount; }

 private:
  QWidget* FWidget;
  std::vector<TPersistent*> FInstances;
  int FMode = 0;
  int FApplyCount = 0;
};

// The given factory's pane, or a blank one when the factory is empty.
std::unique_ptr<TItemInspector> MakeItemInspector(const TItemInspectorFactory& factory, QWidget* parent);
