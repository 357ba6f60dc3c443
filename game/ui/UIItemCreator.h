// Builds and reuses a list of item panels under a content rectangle: item
// number idx is a copy of itemTemplate, made the first time a list that long
// is asked for and reused after. A list that shrinks hides its tail instead of
// destroying it, so rebuilding a screen makes no new panels after the first time.
//
//   UIItemCreator<ItemUI> creator;
//   creator.SetData(contentRtf, itemTemplate);
//   creator.UpdateItems(count, [&](int idx, ItemUI* item) { item->SetData(...); item->Open(); });
//
// UpdateItems never opens an item: each update callback opens (or closes) its
// item itself. The callbacks must not call UpdateItems or Release of the same creator.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ObjectCopy.h"
#include "engine/ui/RectTransform.h"

namespace quorvane {

template <class T>
class UIItemCreator {
public:
    using Condition = std::function<bool(T* item)>;
    using UpdateItem = std::function<void(int idx, T* item)>;
    using EndUpdateItems = std::function<void()>;

    T* itemTemplate() const { return m_itemTemplate.Get(); }
    engine::RectTransform* contentRtf() const { return m_contentRtf.Get(); }
    int ItemCount() const { return static_cast<int>(items.size()); }

    // Note the order: the content rectangle first, then the template.
    void SetData(engine::RectTransform* contentRtf, T* itemTemplate) {
        m_contentRtf = contentRtf;
        m_itemTemplate = itemTemplate;
    }

    void UpdateItems(int count, UpdateItem onUpdateItem, EndUpdateItems onEndUpdateItems = {}) {
        if (count < 0) {
            engine::ReportProblem("UIItemCreator.UpdateItems: a count of " + std::to_string(count) +
                                  " items is taken as none");
            count = 0;
        }
        if (count > 0 && !onUpdateItem) {
            engine::ReportProblem("UIItemCreator.UpdateItems: no update callback; nothing is updated");
            return;
        }
        // An item destroyed by something other than Release is dropped (and
        // reported, once), so the list goes on without it.
        DropDestroyedItems();
        // 1. Reuse the items made so far, make the missing ones, fill each.
        for (int idx = 0; idx < count; ++idx) {
            T* item = idx < ItemCount() ? items[static_cast<size_t>(idx)].Get() : MakeItem();
            if (!item) return;  // no template or content to make it from (reported)
            onUpdateItem(idx, item);
        }
        // 2. Hide the surplus; the list only grows.
        for (int idx = count; idx < ItemCount(); ++idx)
            if (T* item = items[static_cast<size_t>(idx)].Get()) item->Close();
        // 3. Once after the pass.
        if (onEndUpdateItems) onEndUpdateItems();
    }

    T* GetItem(int idx) const {
        return idx >= 0 && idx < ItemCount() ? items[static_cast<size_t>(idx)].Get() : nullptr;
    }
    bool TryGetItem(int idx, T*& item) const {
        item = GetItem(idx);
        return item != nullptr;
    }

    // The first item in list order that meets the condition; closed items take part.
    T* FindItem(const Condition& condition) const {
        for (const auto& ref : items)
            if (T* item = ref.Get(); item && condition(item)) return item;
        return nullptr;
    }
    bool TryFindItem(const Condition& condition, T*& item) const {
        item = FindItem(condition);
        return item != nullptr;
    }

    void CloseAllItems() {
        for (const auto& ref : items)
            if (T* item = ref.Get()) item->Close();
    }

    // Destroys every item at once, empties the list and forgets the template and content.
    void Release() {
        for (const auto& ref : items)
            if (T* item = ref.Get()) item->scene().DestroyImmediate(item->gameObject());
        items.clear();
        m_itemTemplate = nullptr;
        m_contentRtf = nullptr;
    }

private:
    void DropDestroyedItems() {
        int idx = 0;
        std::erase_if(items, [&idx](const engine::Ref<T>& ref) {
            const bool gone = !ref.Get();
            if (gone)
                engine::ReportProblem("UIItemCreator.UpdateItems: item " + std::to_string(idx) +
                                      " was destroyed outside Release; it is dropped from the list");
            ++idx;
            return gone;
        });
    }

    // A copy of the template under the content, at local position (0, 0, 0), in the template's active state.
    T* MakeItem() {
        T* tmpl = m_itemTemplate.Get();
        engine::RectTransform* content = m_contentRtf.Get();
        if (!tmpl || !content) {
            engine::ReportProblem("UIItemCreator.UpdateItems: no item template or content rectangle set");
            return nullptr;
        }
        engine::GameObject* copy = engine::CopyObject(tmpl->gameObject(), content->gameObject());
        if (auto* rt = copy->GetComponent<engine::RectTransform>()) rt->SetLocalPosition({0, 0, 0});
        else copy->transform().SetLocalPosition({0, 0, 0});
        T* item = copy->GetComponent<T>();
        if (!item) {
            engine::ReportProblem("UIItemCreator.UpdateItems: the copy of \"" + tmpl->gameObject()->Path() +
                                  "\" lost its panel (its type is not registered)");
            copy->scene().DestroyImmediate(copy);
            return nullptr;
        }
        items.push_back(engine::Ref<T>(item));
        return item;
    }

    engine::Ref<T> m_itemTemplate;
    engine::Ref<engine::RectTransform> m_contentRtf;
    std::vector<engine::Ref<T>> items;
};

}  // namespace quorvane
