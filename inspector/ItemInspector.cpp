/*
 * Implements the pane used when no inspector is supplied, along with the fallback that picks it.
 * The blank pane shows nothing and keeps a list of distinct, non-null instance pointers.
 * MakeItemInspector returns the blank pane when the factory is empty or returns null.
 */
#include "ItemInspector.h"

#include <algorithm>

TBlankItemInspector::TBlankItemInspector(QWidget* parent) : FWidget(new QWidget(parent)) {
  FWidget->setObjectName("cinItemProperties");
}

void TBlankItemInspector::SetInstance(TPersistent* instance) {
  FInstances.clear();
  if (instance) FInstances.push_back(instance);
}

void TBlankItemInspector::AddInstance(TPersistent* instance) {
  // Null and already-listed instances are ignored, so each pointer appears at most once.
  if (instance && std::find(FInstances.begin(), FInstances.end(), instance) == FInstances.end())
    FInstances.push_back(instance);
}

void TBlankItemInspector::DeleteInstance(TPersistent* instance) {
  FInstances.erase(std::remove(FInstances.begin(), FInstances.end(), instance), FInstances.end());
}

std::unique_ptr<TItemInspector> MakeItemInspector(const TItemInspectorFactory& factory, QWidget* parent) {
  std::unique_ptr<TItemInspector> pane = factory ? factory(parent) : nullptr;
  if (!pane) pane = std::make_unique<TBlankItemInspector>(parent);
  return pane;
}
