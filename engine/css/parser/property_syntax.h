// PropertySyntax: the syntax string of a registered custom property, parsed into components,
// and the check of a value's tokens against it that builds the typed value.
//
//   PropertySyntax syntax = PropertySyntax::Parse(text);   // "<length>+ | auto"
//   if (!syntax.IsValid()) ...                            // the registration reports it
//   const StyleValue* value = syntax.ParseValue(range, context);   // null: no match
//
// Components are tried in the order written; the first that takes the whole range wins. A '+'
// makes a component take a space-separated list. The universal syntax "*" takes any tokens as a
// token-sequence value; a value that matches no component is kept as tokens only when it holds
// var() references (it is checked again after substitution). Main thread (the values' heap).

#ifndef ENGINE_CSS_PARSER_PROPERTY_SYNTAX_H_
#define ENGINE_CSS_PARSER_PROPERTY_SYNTAX_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class StyleParserContext;
class StyleValue;

enum class PropertySyntaxType : int32_t {
  kUniversal = 0,
  kIdentifier = 1,
  kLength = 2,
  kNumber = 3,
  kPercentage = 4,
  kLengthPercentage = 5,
  kColor = 6,
  kImage = 7,
  kUrl = 8,
  kInteger = 9,
  kAngle = 10,
  kTime = 11,
  kResolution = 12,
  kTransformFunction = 13,
  kCustomIdent = 14,
};

struct PropertySyntaxComponent {
  PropertySyntaxType type = PropertySyntaxType::kUniversal;
  RefString name;  // the identifier of kIdentifier, else null
  bool repeatable = false;
};

class PropertySyntax {
 public:
  // The lowest value an <integer> component takes.
  static constexpr double kIntegerMinimum = -2147483648.0;

  // The components of `text`; none when it is not a valid syntax.
  static PropertySyntax Parse(const RefString& text);
  // One component's value taking the whole range, or null.
  static const StyleValue* ParseComponentValue(const PropertySyntaxComponent& component,
                                               StyleTokenRange range,
                                               const StyleParserContext& context);

  bool IsValid() const { return components_.size() != 0; }
  bool IsUniversal() const {
    return components_.size() == 1 && components_[0].type == PropertySyntaxType::kUniversal;
  }
  const BufferVector<PropertySyntaxComponent>& components() const { return components_; }

  // The value of `range` under this syntax, or null (see the top of the file). A token-sequence
  // result stores `flag`, the caller's flag for later parses of the tokens.
  const StyleValue* ParseValue(StyleTokenRange range, const StyleParserContext& context,
                               uint8_t flag = 0) const;

 private:
  BufferVector<PropertySyntaxComponent> components_;
};

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_PROPERTY_SYNTAX_H_
