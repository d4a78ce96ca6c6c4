// Element events told to the activity logger of the isolated world whose script is running: an
// element of interest joining a document (its name and chosen attribute values) and an
// attribute change of one (the attribute's name with its old and new values).

#include <string>
#include <vector>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/world_activity_logger.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

constexpr char kElementAddedEvent[] = "Element.added";
constexpr char kAttributeChangedEvent[] = "Element.attributeChanged";
// The first argument of the three-attribute form, which names no element.
constexpr char kThreeAttributeSubject[] = "element";

// The logger of the running script's world when it is an isolated world and has one, and the
// element is in a document; else null.
WorldActivityLogger* IsolatedWorldActivityLogger(const Element& element) {
  return element.IsConnected() ? CurrentIsolatedWorldActivityLogger() : nullptr;
}

// The arguments are built only once a logger listens: elements join documents far more often
// than an isolated world's logger watches.
void LogAdded(const Element& element, const char* subject,
              std::initializer_list<const QualifiedName*> names) {
  WorldActivityLogger* logger = IsolatedWorldActivityLogger(element);
  if (logger == nullptr) return;
  std::vector<std::string> arguments{subject};
  for (const QualifiedName* name : names) {
    arguments.push_back(RefStringToUtf8(element.GetStoredAttribute(name)));
  }
  logger->LogEvent(kElementAddedEvent, arguments);
}

}  // namespace

void Element::ReportToActivityLogWithAttribute(const char* element_name,
                                               const QualifiedName* attribute) const {
  LogAdded(*this, element_name, {attribute});
}

void Element::ReportToActivityLogWithTwoAttributes(const char* element_name,
                                                   const QualifiedName* first,
                                                   const QualifiedName* second) const {
  LogAdded(*this, element_name, {first, second});
}

void Element::ReportToActivityLogWithThreeAttributes(const QualifiedName* first,
                                                     const QualifiedName* second,
                                                     const QualifiedName* third) const {
  LogAdded(*this, kThreeAttributeSubject, {first, second, third});
}

void Element::ReportToWorldActivityLog(const char* element_name,
                                       const AttributeChange& change) const {
  WorldActivityLogger* logger = IsolatedWorldActivityLogger(*this);
  if (logger == nullptr) return;
  logger->LogEvent(kAttributeChangedEvent,
                   {element_name, RefStringToUtf8(change.name->ToString()),
                    RefStringToUtf8(change.old_value), RefStringToUtf8(change.new_value)});
}

}  // namespace engine
