#include "runtime_base/ui/page_conversion.h"

#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace runtime_base {

namespace {

bool IsDelimiter(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '/' ||
         c == '<' || c == '>' || c == '[' || c == ']' || c == '(' || c == ')';
}

// The dictionary that encloses `position`: the offsets of its "<<" and of its ">>" end.
bool EnclosingDictionary(std::string_view bytes, size_t position, size_t* begin, size_t* end) {
  int depth = 0;
  size_t i = position;
  while (i >= 2) {
    if (bytes[i - 1] == '>' && bytes[i - 2] == '>') {
      ++depth;
      i -= 2;
    } else if (bytes[i - 1] == '<' && bytes[i - 2] == '<') {
      if (depth == 0) {
        *begin = i - 2;
        break;
      }
      --depth;
      i -= 2;
    } else {
      --i;
    }
  }
  if (i < 2) return false;
  depth = 0;
  for (size_t k = position; k + 1 < bytes.size(); ++k) {
    if (bytes[k] == '<' && bytes[k + 1] == '<') {
      ++depth;
      ++k;
    } else if (bytes[k] == '>' && bytes[k + 1] == '>') {
      if (depth == 0) {
        *end = k;
        return true;
      }
      --depth;
      ++k;
    }
  }
  return false;
}

// The value of "/Count N" in bytes[begin, end), or -1.
int64_t CountIn(std::string_view bytes, size_t begin, size_t end) {
  std::string_view dictionary = bytes.substr(begin, end - begin);
  size_t at = 0;
  while ((at = dictionary.find("/Count", at)) != std::string_view::npos) {
    size_t i = at + 6;
    if (i < dictionary.size() && !IsDelimiter(dictionary[i])) {
      at = i;
      continue;
    }
    while (i < dictionary.size() && (dictionary[i] == ' ' || dictionary[i] == '\n' ||
                                     dictionary[i] == '\r' || dictionary[i] == '\t')) {
      ++i;
    }
    int64_t value = 0;
    size_t digits = 0;
    while (i < dictionary.size() && dictionary[i] >= '0' && dictionary[i] <= '9' && digits < 10) {
      value = value * 10 + (dictionary[i] - '0');
      ++i;
      ++digits;
    }
    if (digits > 0) return value;
    at = i;
  }
  return -1;
}

}  // namespace

int32_t CountPdfPages(std::string_view bytes) {
  if (bytes.substr(0, 5) != "%PDF-") return 0;
  int64_t best = 0;
  size_t at = 0;
  while ((at = bytes.find("/Type", at)) != std::string_view::npos) {
    size_t i = at + 5;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\n' || bytes[i] == '\r')) ++i;
    const bool pages =
        bytes.substr(i, 6) == "/Pages" && (i + 6 >= bytes.size() || IsDelimiter(bytes[i + 6]));
    size_t begin = 0, end = 0;
    if (pages && EnclosingDictionary(bytes, at, &begin, &end)) {
      const int64_t count = CountIn(bytes, begin, end);
      if (count > best) best = count;
    }
    at = i;
  }
  return best > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(best);
}

bool WriteBlankPdfPage(int descriptor, double width, double height) {
  if (!(width > 0) || !(height > 0) || width > 14400 || height > 14400) return false;
  char box[96];
  snprintf(box, sizeof(box), "[0 0 %.2f %.2f]", width, height);
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box + " >>",
  };
  std::string text = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(text.size());
    text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = text.size();
  text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
    text += line;
  }
  text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(descriptor, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace runtime_base
