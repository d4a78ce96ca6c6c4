// The form layer's part of element creation: registers the factories that make <input>,
// <form>, <select>, <option>, <optgroup> and <hr> as their classes (for parsed markup and
// document.createElement alike), the creators of the form lists and of a select's options, and
// the file control's reading of saved form states.
//
//   engine::InstallFormElementClasses();   // at start-up, after the HTML element classes
//
// <button> and <label> are registered with them (InstallButtonAndLabelElementClasses).
//
// The factory table is the thread's; main thread only.

#ifndef ENGINE_HTML_FORMS_FORM_ELEMENT_CLASSES_H_
#define ENGINE_HTML_FORMS_FORM_ELEMENT_CLASSES_H_

namespace engine {

// Registers the form element classes for the calling thread; calling it again changes nothing.
void InstallFormElementClasses();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_ELEMENT_CLASSES_H_
