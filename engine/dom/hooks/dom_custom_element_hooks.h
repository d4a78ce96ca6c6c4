// DomCustomElementHooks: the custom-element reactions the node tree's changes trigger, declared
// here and implemented by the custom-element folder, which installs them at start-up: an element
// connected to or disconnected from a document, an attribute about to change, and the element a
// clone of a custom name starts from. Both mechanisms are served: defined custom elements and
// upgraded legacy ones.
//
//   engine::InstallCustomElementDomHooks();           // start-up (custom_element_dom_hooks.h)
//   engine::DomServices::Current().custom_elements->ElementConnected(element);
//
// The reactions are queued, not run: they run when the innermost open reactions scope closes (or
// from the backup queue). The default hooks queue nothing and leave every clone to the document.
// Main thread only.

#ifndef ENGINE_DOM_HOOKS_DOM_CUSTOM_ELEMENT_HOOKS_H_
#define ENGINE_DOM_HOOKS_DOM_CUSTOM_ELEMENT_HOOKS_H_

namespace engine {

class Document;
class Element;
class InternedString;
class QualifiedName;
class RefString;

class DomCustomElementHooks {
 public:
  virtual ~DomCustomElementHooks() = default;
  // `element` became connected: a custom element's connected reaction (when its definition has
  // the callback) or an undefined element's try to upgrade, then an upgraded legacy element's
  // attached callback.
  virtual void ElementConnected(Element* /*element*/) {}
  // `element` is no longer connected: an upgraded legacy element's detached callback, then a
  // custom element's disconnected reaction (when its definition has the callback).
  virtual void ElementDisconnected(Element* /*element*/) {}
  // Attribute `name` of `element` changes from `old_value` to `new_value` (a null value: absent):
  // a custom element's attributeChanged reaction when its definition observes the attribute,
  // then an upgraded legacy element's attribute-changed callback.
  virtual void AttributeWillChange(Element* /*element*/, QualifiedName* /*name*/,
                                   const RefString& /*old_value*/, const RefString& /*new_value*/) {
  }
  // The bare clone of an HTML element of `tag` with `is_value` when that name goes through the
  // custom-element paths: an undefined element, its upgrade queued when a definition exists (no
  // script runs). Null when the name does not; the document then makes the clone.
  virtual Element* CreateCloneForCustomName(Document* /*document*/, QualifiedName* /*tag*/,
                                            const InternedString& /*is_value*/) {
    return nullptr;
  }
};

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOM_CUSTOM_ELEMENT_HOOKS_H_
