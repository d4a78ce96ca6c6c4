// ElementTagIterator: a walk over the options of a select element's list of options, in tree
// order: its option children and the option children of its optgroup children. The walk skips
// the inside of every other element, so options inside other elements and options nested
// deeper than one optgroup are not visited.
//
//   for (engine::ElementTagIterator it(select); it.current() != nullptr; it.Next()) ...
//
// The tree must not change during a walk. Main thread only.

#ifndef ENGINE_HTML_FORMS_OPTION_LIST_ITERATOR_H_
#define ENGINE_HTML_FORMS_OPTION_LIST_ITERATOR_H_

namespace engine {

class Element;
class OptionElement;

class ElementTagIterator {
 public:
  // Starts at the container's first option.
  explicit ElementTagIterator(Element* container);

  OptionElement* current() const { return current_; }
  // Moves to the option after `previous` (null: the first option); current() is null at the end.
  void Advance(OptionElement* previous);
  void Next() { Advance(current_); }

 private:
  Element* container_;
  OptionElement* current_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_OPTION_LIST_ITERATOR_H_
