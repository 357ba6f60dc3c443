// Designer fields declared once. A component with many designer fields writes
// them as one list (an X-macro), and the list gives each field's declaration,
// its entry in VisitFields (under the field's own name) and, for references,
// its read accessor. An entry is one of:
//
//   REF(Type, field, Accessor)   engine::Ref<Type> field;  Type* Accessor() const
//   OBJECT(field, Accessor)      engine::ObjectRef field;  engine::GameObject* Accessor() const
//   VALUE(Type, field)           Type field;               (no accessor: the field is read as it is)
//
// A REF or OBJECT entry may end in `override` when its accessor implements an
// interface's (returning the interface's type or, covariantly, one derived from it).
//
//   #define QV_MY_PANEL_FIELDS(REF, OBJECT, VALUE)  (each line but the last ends in a backslash)
//       REF(engine::Label, titleTxt, TitleTxt)
//       OBJECT(checkIcon, CheckIcon)
//       VALUE(std::string, spriteKey)
//
//   class MyPanel : public engine::Component {
//   public:
//       ENGINE_DECLARE_FIELDS(QV_MY_PANEL_FIELDS)
//       void VisitFields(engine::Fields& f) override;
//   };
//
//   // MyPanel.cpp, where the referenced types are complete:
//   #define ENGINE_FIELD_OWNER MyPanel
//   ENGINE_DEFINE_FIELD_ACCESSORS(QV_MY_PANEL_FIELDS)
//   #undef ENGINE_FIELD_OWNER
//   void MyPanel::VisitFields(engine::Fields& f) {
//       engine::Component::VisitFields(f);
//       ENGINE_VISIT_FIELDS(QV_MY_PANEL_FIELDS, f)
//   }
//
// The accessors are declared in the class and defined in the source, so the
// header needs only forward declarations of the referenced types. A type with a
// comma in it needs an alias first; a comment inside the list is a /* */ one.
#pragma once
#include "engine/scene/Fields.h"
#include "engine/scene/Handle.h"

// --- declarations, inside the class --------------------------------------------------
#define ENGINE_DECLARE_FIELD_REF(Type, field, Accessor, ...) \
    engine::Ref<Type> field;                                 \
    Type* Accessor() const __VA_ARGS__;
#define ENGINE_DECLARE_FIELD_OBJECT(field, Accessor, ...) \
    engine::ObjectRef field;                              \
    engine::GameObject* Accessor() const __VA_ARGS__;
#define ENGINE_DECLARE_FIELD_VALUE(Type, field) Type field;
#define ENGINE_DECLARE_FIELDS(LIST) \
    LIST(ENGINE_DECLARE_FIELD_REF, ENGINE_DECLARE_FIELD_OBJECT, ENGINE_DECLARE_FIELD_VALUE)

// --- the VisitFields entries, inside VisitFields ----------------------------------------
#define ENGINE_VISIT_FIELD_REF(Type, field, Accessor, ...) engine_fields_(#field, field);
#define ENGINE_VISIT_FIELD_OBJECT(field, Accessor, ...) engine_fields_(#field, field);
#define ENGINE_VISIT_FIELD_VALUE(Type, field) engine_fields_(#field, field);
#define ENGINE_VISIT_FIELDS(LIST, fields)                                                 \
    {                                                                                     \
        engine::Fields& engine_fields_ = fields;                                          \
        LIST(ENGINE_VISIT_FIELD_REF, ENGINE_VISIT_FIELD_OBJECT, ENGINE_VISIT_FIELD_VALUE) \
    }

// --- the accessors' definitions, in the source, with ENGINE_FIELD_OWNER naming the class -
#define ENGINE_DEFINE_FIELD_REF(Type, field, Accessor, ...) \
    Type* ENGINE_FIELD_OWNER::Accessor() const { return field.Get(); }
#define ENGINE_DEFINE_FIELD_OBJECT(field, Accessor, ...) \
    engine::GameObject* ENGINE_FIELD_OWNER::Accessor() const { return field.Get(); }
#define ENGINE_DEFINE_FIELD_VALUE(Type, field)
#define ENGINE_DEFINE_FIELD_ACCESSORS(LIST) \
    LIST(ENGINE_DEFINE_FIELD_REF, ENGINE_DEFINE_FIELD_OBJECT, ENGINE_DEFINE_FIELD_VALUE)
