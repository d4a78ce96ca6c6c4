/*
 * Turns the JSON text of a desktop scenario into a DesktopScenario and puts one into effect on the
 * headless desktop. Text runs from ReadDesktopScenarioFile through ReadDesktopScenario to
 * ScenarioReader::ReadTop, which hands the top-level members to reader methods; these share a JSON
 * path and an error string, so the first fault is reported with the place it was found. Reading
 * changes nothing on the desktop and a faulty file yields no scenario. ApplyDesktopScenario is the
 * separate second step; it leaves the input timeline alone, since that is played by the run.
 */
#include "runtime_base/ui/desktop_scenario.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <initializer_list>

#include <map>
#include <memory>
#include <sstream>

#include "base/os/os_description.h"
#include "base/text/utf_conversion.h"
#include "base/values/json_reader.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/media/image_decoding.h"
#include "runtime_base/ui/clipboard.h"
#include "runtime_base/ui/custom_data_map.h"
#include "win/desktop/clipboard.h"
#include "win/desktop/system_colors.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/tick_clock.h"
#include "win/services/printers.h"
#include "win/services/speech_voice.h"

namespace runtime_base {
namespace {

// The largest image file a scenario may name.
constexpr off_t kMaxImageFileSize = off_t{64} << 20;

// Reads a whole regular file of at most kMaxImageFileSize bytes.
bool ReadImageFile(const std::string& path, std::string* bytes, std::string* fault) {
  // O_NONBLOCK matters before the file's type is known: opening a FIFO that has no writer would
  // otherwise block here, ahead of the regular-file check.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    *fault = std::string("cannot be read: ") + strerror(errno);
    return false;
  }
  struct stat status;
  bool read_all = false;
  // The checks go through the descriptor rather than the path, so the file that is measured is the
  // same one that is read, even if the path is replaced meanwhile.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    *fault = "not a regular file";
  } else if (status.st_size > kMaxImageFileSize) {
    *fault = "larger than 64 MiB";
  } else {
    // The size is bounded by now, so the buffer is at most 64 MiB.
    bytes->resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    // read may return fewer bytes than asked for, hence the loop. An interrupted call is retried;
    // end of file or another error leaves the loop early.
    while (done < bytes->size()) {
      const ssize_t got = read(descriptor, bytes->data() + done, bytes->size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    // A file that shrank after fstat ends the loop short and is a fault. One that grew is cut at
    // the size measured, and an empty file reads successfully as zero bytes.
    read_all = done == bytes->size();
    if (!read_all) *fault = "cannot be read whole";
  }
  // Reached on each outcome once open has succeeded, so the descriptor is closed for faults as
  // well.
  close(descriptor);
  return read_all;
}

// Walks the parsed file, keeping the JSON path of the value being read; the first fault is kept.
class ScenarioReader {
 public:
  // The reader borrows both arguments: they must outlive it, and *error must be empty at the
  // start, because an empty string is what "no fault yet" means throughout the class.
  ScenarioReader(const std::string& file_name, std::string* error)
      : file_name_(file_name), error_(error) {}

  // Returns false so that callers can write "return Fail(...)". The text is the file name, the
  // path of the value and the fault, such as "a.json: $.input[2].key: ...". Once a fault is
  // recorded later calls change nothing, so readers may go on for a few members before they look
  // at error_.
  bool Fail(const std::string& fault) {
    if (error_->empty()) *error_ = file_name_ + ": " + Path() + ": " + fault;
    return false;
  }

  // Fills *scenario member by member and may leave it half filled when it returns false;
  // ReadDesktopScenario therefore passes a local one.
  bool ReadTop(const base::Value& top, DesktopScenario* scenario) {
    const base::ValueDictionary* dictionary;
    if (!top.AsDictionary(&dictionary)) return Fail("must be an object");
    if (!OnlyKeys(*dictionary,
                  {"monitors", "dialogs", "heldHotKeys", "input", "clipboard", "screenReader",
                   "captureDevices", "menus", "taskbarUnavailable", "speechUnavailable",
                   "systemColors", "accentColor", "osVersionClass", "clock", "printers"})) {
      return false;
    }
    const base::Value* value;
    if (Enter("monitors", *dictionary, &value)) {
      if (!ReadMonitors(*value, &scenario->monitors)) return false;
      Leave();
    }
    // An absent list counts as success in ReadListOf, so false here means that a fault has been
    // recorded.
    if (!ReadListOf(*dictionary, "dialogs", &scenario->dialogs, &ScenarioReader::ReadDialog) ||
        !ReadListOf(*dictionary, "heldHotKeys", &scenario->held_hot_keys,
                    &ScenarioReader::ReadHotKey) ||
        !ReadListOf(*dictionary, "input", &scenario->input, &ScenarioReader::ReadInput) ||
        !ReadListOf(*dictionary, "menus", &scenario->menus, &ScenarioReader::ReadMenuAnswer)) {
      return false;
    }
    if (Enter("clipboard", *dictionary, &value)) {
      // The member is engaged by the presence of the key, before its contents are read, so
      // "clipboard": {} is told apart from no clipboard at all.
      scenario->clipboard.emplace();
      if (!ReadClipboard(*value, &*scenario->clipboard)) return false;
      Leave();
    }
    if (Enter("captureDevices", *dictionary, &value)) {
      scenario->capture_devices.emplace();
      if (!ReadCaptureDevices(*value, &*scenario->capture_devices)) return false;
      Leave();
    }
    if (Enter("systemColors", *dictionary, &value)) {
      if (!ReadSystemColors(*value, &scenario->system_colors)) return false;
      Leave();
    }
    uint32_t accent = 0;
    // Color returns false both for an absent key and for a faulty colour. The faulty case is not
    // returned at once; it is caught by the check of error_ further down.
    if (error_->empty() && Color(*dictionary, "accentColor", &accent)) {
      scenario->accent_color = accent;
    }
    if (dictionary->ContainsKey("printers")) {
      // As with the clipboard, an empty list engages the member, while without the key it stays
      // unset and ApplyDesktopScenario does not call SetPrinters.
      scenario->printers.emplace();
      if (!ReadListOf(*dictionary, "printers", &*scenario->printers,
                      &ScenarioReader::ReadPrinter)) {
        return false;
      }
      if (!win::IsValidPrinterSet(*scenario->printers)) {
        // ReadListOf has already taken ".printers" off the path, so it is put back for the
        // message. The same re-adding precedes Fail wherever a value is judged after its helper
        // has returned.
        path_.push_back(".printers");
        return Fail("printer names must be unique");
      }
    }
    // The results are ignored on purpose: an absent key keeps the scenario's default, and a wrong
    // type is recorded in error_, which is tested below.
    Boolean(*dictionary, "screenReader", &scenario->screen_reader);
    Boolean(*dictionary, "taskbarUnavailable", &scenario->taskbar_unavailable);
    Boolean(*dictionary, "speechUnavailable", &scenario->speech_unavailable);
    int version_class = 0;
    if (Integer(*dictionary, "osVersionClass", 0, 10, &version_class)) {
      scenario->os_version_class = version_class;
    }
    if (!error_->empty()) return false;
    if (Enter("clock", *dictionary, &value)) {
      std::string word;
      double start = 0;
      if (value->AsString(&word)) {
        // "virtual" means a virtual clock that starts at 0. "real" is accepted but stores nothing,
        // so it has the same effect as leaving the key out.
        if (word == "virtual") {
          scenario->virtual_clock_start = 0;
        } else if (word != "real") {
          return Fail("must be \"real\", \"virtual\" or a start in milliseconds");
        }
      } else if (value->AsDouble(&start) && start == std::floor(start) && start >= 0 &&
                 start <= 2000000000) {
        scenario->virtual_clock_start = static_cast<int>(start);
      } else {
        return Fail("must be \"real\", \"virtual\" or a start in milliseconds");
      }
      Leave();
    }
    return error_->empty();
  }

  // Optional: false when absent or faulty (the fault is recorded).
  bool Color(const base::ValueDictionary& dictionary, const char* key, uint32_t* argb) {
    std::string text;
    // Nothing is said here about an absent key; callers that require the colour tell the two false
    // results apart by looking at error_.
    if (!Utf8Text(dictionary, key, &text)) return false;
    if (ParseScenarioColor(text, argb)) return true;
    path_.push_back(std::string(".") + key);
    return Fail("must be a colour \"#rrggbb\" or \"#aarrggbb\"");
  }

  // {"17": "#6d6d6d", ...}: system colour indexes (0 to 30 but 25) and their colours.
  bool ReadSystemColors(const base::Value& value, std::map<int, uint32_t>* colors) {
    const base::ValueDictionary* dictionary;
    if (!value.AsDictionary(&dictionary)) return Fail("must be an object");
    for (const base::ValueDictionaryEntry& entry : *dictionary) {
      const std::string key(entry.key);
      int index = -1;
      // Keys of one or two decimal digits are converted, so stoi can neither throw nor overflow.
      // Others, such as "-1" or "100", keep index -1 and are left to the index check to refuse.
      if (!key.empty() && key.size() <= 2 &&
          key.find_first_not_of("0123456789") == std::string::npos) {
        index = std::stoi(key);
      }
      if (!win::IsSystemColorIndex(index)) {
        path_.push_back("." + key);
        return Fail("unknown system colour index");
      }
      uint32_t argb = 0;
      // Looks the value up again by its key so that the type check, the parsing and the path of a
      // fault all come from Color. The result is then reordered: "#112233" parses to 0xFF112233
      // and is stored as 0x00332211, without its alpha.
      if (!Color(*dictionary, key.c_str(), &argb)) return false;
      // The table holds 0x00BBGGRR.
      (*colors)[index] = ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
    }
    return true;
  }

  // {"name": "Office", "default": true, "dpi": 300, "paper": [612, 792], "color": false}
  bool ReadPrinter(const base::Value& value, win::PrinterDescription* printer) {
    const base::ValueDictionary* dictionary;
    if (!value.AsDictionary(&dictionary)) return Fail("must be an object");
    if (!OnlyKeys(*dictionary, {"name", "default", "dpi", "paper", "color"})) return false;
    // The pattern for a required member: false from the helper means absent or faulty, and an
    // empty error_ shows that it was absent, which is the case that still needs a message.
    if (!Text(*dictionary, "name", &printer->name)) {
      return error_->empty() ? Fail("needs \"name\"") : false;
    }
    if (printer->name.empty()) {
      path_.push_back(".name");
      return Fail("must not be empty");
    }
    // These members are optional and keep the printer's defaults when absent. Their faults surface
    // at the error_ checks that follow.
    Boolean(*dictionary, "default", &printer->is_default);
    Integer(*dictionary, "dpi", 36, 1200, &printer->dpi);
    Boolean(*dictionary, "color", &printer->color);
    const base::Value* paper;
    if (error_->empty() && Enter("paper", *dictionary, &paper)) {
      const base::ValueList* sides;
      double width = 0, height = 0;
      // Comparing with floor rejects fractions, and the limits are tested before the casts to int.
      // At 72 points to the inch, the range is 1 to 200 inches a side; [612, 792] is 8.5 by 11
      // inches.
      if (!paper->AsList(&sides) || sides->size() != 2 || !sides->LookupDoubleAt(0, &width) ||
          !sides->LookupDoubleAt(1, &height) || width != std::floor(width) ||
          height != std::floor(height) || width < 72 || height < 72 || width > 14400 ||
          height > 14400) {
        return Fail("must be [width, height] in points, each from 72 to 14400");
      }
      printer->paper_width = static_cast<int>(width);
      printer->paper_height = static_cast<int>(height);
      Leave();
    }
    return error_->empty();
  }

  // {"audio": [{"id": "mic-1", "name": "Desk microphone"}], "video": [...]}
  bool ReadCaptureDevices(const base::Value& value, ScenarioCaptureDevices* devices) {
    const base::ValueDictionary* dictionary;
    if (!value.AsDictionary(&dictionary)) return Fail("must be an object");
    if (!OnlyKeys(*dictionary, {"audio", "video"})) return false;
    return ReadListOf(*dictionary, "audio", &devices->audio, &ScenarioReader::ReadAudioDevice) &&
           ReadListOf(*dictionary, "video", &devices->video, &ScenarioReader::ReadVideoDevice);
  }
  bool ReadAudioDevice(const base::Value& value, CaptureDevice* device) {
    // The kind comes from the list the device stands in, not from the device's own object, which
    // may hold just "id" and "name".
    device->kind = kAudioDeviceCapture;
    return ReadDevice(value, device);
  }
  bool ReadVideoDevice(const base::Value& value, CaptureDevice* device) {
    device->kind = kVideoDeviceCapture;
    return ReadDevice(value, device);
  }
  bool ReadDevice(const base::Value& value, CaptureDevice* device) {
    const base::ValueDictionary* dictionary;
    if (!value.AsDictionary(&dictionary)) return Fail("must be an object");
    if (!OnlyKeys(*dictionary, {"id", "name"})) return false;
    if (!Utf8Text(*dictionary, "id", &device->id)) {
      if (!error_->empty()) return false;
      return Fail("needs \"id\"");
    }
    if (device->id.empty()) {
      path_.push_back(".id");
      return Fail("must not be empty");
    }
    // The name is optional: without it the device keeps the name it was constructed with, and a
    // name that is not a string is still a fault through the return below.
    Utf8Text(*dictionary, "name", &device->name);
    return error_->empty();
  }

 private:
  // The parts carry their own punctuation, so joining is plain concatenation: "$", ".input", "[2]"
  // and ".key" give "$.input[2].key".
  std::string Path() const {
    std::string path = "$";
    for (const std::string& part : path_) path += part;
    return path;
  }

  // Steps into an optional member. On true the key has been pushed and the caller must call Leave
  // once the value is read successfully; on false the path is unchanged. A reader that fails
  // returns without Leave, which does no harm because the path is no longer used for messages
  // after the first fault.
  bool Enter(const char* key, const base::ValueDictionary& dictionary, const base::Value** out) {
    if (!dictionary.LookupForKey(key, out)) return false;
    path_.push_back(std::string(".") + key);
    return true;
  }
  void Leave() { path_.pop_back(); }

  // Unknown keys are faults rather than ignored, so a misspelt optional member is reported instead
  // of silently keeping its default. A new member must be added to the list passed here as well as
  // read.
  bool OnlyKeys(const base::ValueDictionary& dictionary, std::initializer_list<const char*> keys) {
    for (const base::ValueDictionaryEntry& entry : dictionary) {
      bool known = false;
      for (const char* key : keys) known = known || entry.key == key;
      if (!known) {
        path_.push_back("." + std::string(entry.key));
        return Fail("unknown key");
      }
    }
    return true;
  }

  // Reads the list under `key` (when present) one element at a time into `out`.
  template <typename T>
  bool ReadListOf(const base::ValueDictionary& dictionary, const char* key, std::vector<T>* out,
                  bool (ScenarioReader::*read)(const base::Value&, T*)) {
    const base::Value* value;
    // An absent list is not an error and leaves `out` as it was.
    if (!Enter(key, dictionary, &value)) return true;
    // Each element is constructed in place and then filled. The reader gets a pointer to the last
    // element, so it must not add to the same vector itself. After a fault the partly filled
    // element stays in `out`, and the scenario being read is dropped as a whole.
    if (!ReadEach(*value, [&](const base::Value& entry) {
          out->emplace_back();
          return (this->*read)(entry, &out->back());
        })) {
      return false;
    }
    Leave();
    return true;
  }

  template <typename Function>
  bool ReadEach(const base::Value& value, Function read) {
    const base::ValueList* list;
    if (!value.AsList(&list)) return Fail("must be a list");
    std::size_t index = 0;
    for (const auto& element : *list) {
      path_.push_back("[" + std::to_string(index++) + "]");
      if (!read(element)) return false;
      Leave();
    }
    return true;
  }

  // Optional members: false when absent or faulty (the fault is recorded).
  bool Integer(const base::ValueDictionary& dictionary, const char* key, int min, int max,
               int* out) {
    const base::Value* value;
    if (!Enter(key, dictionary, &value)) return false;
    double number;
    // The number is taken as a double, so 7.0 is accepted and 7.5 is not.
    if (!value->AsDouble(&number) || number != std::floor(number)) {
      return Fail("must be a whole number");
    }
    // The range is tested on the double, ahead of the conversion, because converting a value that
    // int cannot hold is undefined. *out is written after both checks, so a default in it survives
    // a fault.
    if (number < min || number > max) {
      return Fail("must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    *out = static_cast<int>(number);
    Leave();
    return true;
  }
  // Follows the same contract as Integer: true means present and valid, and the path is then as it
  // was before the call.
  bool Boolean(const base::ValueDictionary& dictionary, const char* key, bool* out) {
    const base::Value* value;
    if (!Enter(key, dictionary, &value)) return false;
    if (!value->AsBoolean(out)) return Fail("must be true or false");
    Leave();
    return true;
  }
  bool Text(const base::ValueDictionary& dictionary, const char* key, std::u16string* out) {
    const base::Value* value;
    if (!Enter(key, dictionary, &value)) return false;
    if (!value->AsString(out)) return Fail("must be a string");
    Leave();
    return true;
  }
  bool Utf8Text(const base::ValueDictionary& dictionary, const char* key, std::string* out) {
    const base::Value* value;
    if (!Enter(key, dictionary, &value)) return false;
    if (!value->AsString(out)) return Fail("must be a string");
    Leave();
    return true;
  }

  // Optional like the members above. The file gives a position and a size, while the RECT holds
  // edges: [10, 20, 300, 200] becomes left 10, top 20, right 310, bottom 220.
  bool Rect(const base::ValueDictionary& dictionary, const char* key, win::RECT* out) {
    const base::Value* value;
    if (!Enter(key, dictionary, &value)) return false;
    const base::ValueList* list;
    if (!value->AsList(&list) || list->size() != 4) {
      return Fail("must be [left, top, width, height]");
    }
    int numbers[4];
    for (std::size_t i = 0; i < 4; ++i) {
      double number;
      // Limiting the numbers to a million either way keeps left + width and top + height within
      // two million, far inside an int.
      if (!list->LookupDoubleAt(i, &number) || number != std::floor(number) ||
          std::fabs(number) > 1e6) {
        return Fail("must be [left, top, width, height] in whole pixels");
      }
      numbers[i] = static_cast<int>(number);
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) return Fail("width and height must be above 0");
    *out = win::RECT{numbers[0], numbers[1], numbers[0] + numbers[2], numbers[1] + numbers[3]};
    Leave();
    return true;
  }

  bool ReadClipboard(const base::Value& value, ScenarioClipboard* clipboard) {
    const base::ValueDictionary* dictionary;
    if (!value.AsDictionary(&dictionary)) return Fail("must be an object");
    if (!OnlyKeys(*dictionary,
                  {"text", "html", "htmlSource", "rtf", "custom", "formats", "image"})) {
      return false;
    }
    std::u16string text;
    // One local serves both texts, and each is copied over as soon as its read succeeds, so "html"
    // cannot pick up what "text" left behind.
    if (Text(*dictionary, "text", &text)) clipboard->text = text;
    if (Text(*dictionary, "html", &text)) clipboard->html = text;
    // A source address makes sense beside HTML alone, so it is refused without it. "html" has to
    // be read first for this test to work. When "html" itself was faulty, that earlier fault is
    // the one kept.
    if (Utf8Text(*dictionary, "htmlSource", &clipboard->html_source) && !clipboard->html) {
      path_.push_back(".htmlSource");
      return Fail("needs \"html\"");
    }
    std::string rtf;
    if (Utf8Text(*dictionary, "rtf", &rtf)) clipboard->rtf = rtf;
    // Stops before the image file is opened when a simpler member is already faulty.
    if (!error_->empty()) return false;
    return ReadNamedTexts(*dictionary, "custom", &clipboard->custom) &&
           ReadNamedTexts(*dictionary, "formats", &clipboard->formats) &&
           ReadImage(*dictionary, &clipboard->image);
  }

  // An optional image file, named relative to the scenario file's folder, read and decoded now so
  // that a bad one stops the start.
  bool ReadImage(const base::ValueDictionary& dictionary, gfx2d::Bitmap* image) {
    std::string name;
    // No "image" key is success; a value that is not a string has been recorded and gives false.
    if (!Utf8Text(dictionary, "image", &name)) return error_->empty();
    path_.push_back(".image");
    if (name.empty()) return Fail("must name an image file");
    const std::string path = ResolveNextToScenario(name);
    std::string bytes;
    std::string fault;
    if (!ReadImageFile(path, &bytes, &fault)) return Fail(path + ": " + fault);
    // The bytes are decoded into *image during reading, so applying the scenario later needs no
    // file access and cannot fail on the image.
    if (!DecodeImageBytes(bytes.data(), bytes.size(), image)) {
      return Fail(path + ": not a PNG, JPEG or WebP image that can be decoded");
    }
    Leave();
    return true;
  }

  // The name must not be empty, since its first character is read; ReadImage checks that. With the
  // scenario "tests/a.json", "img/logo.png" becomes "tests/img/logo.png" and "/tmp/logo.png" stays
  // as it is. A scenario name without a slash leaves the name relative to the working directory.
  std::string ResolveNextToScenario(const std::string& name) const {
    if (name[0] == '/') return name;
    const std::size_t slash = file_name_.rfind('/');
    if (slash == std::string::npos) return name;
    return file_name_.substr(0, slash + 1) + name;
  }

  // An optional object of non-empty names to strings.
  bool ReadNamedTexts(const base::ValueDictionary& dictionary, const char* key,
                      std::map<std::u16string, std::string>* out) {
    const base::Value* value;
    if (!Enter(key, dictionary, &value)) return true;
    const base::ValueDictionary* entries;
    if (!value->AsDictionary(&entries)) return Fail("must be an object");
    for (const base::ValueDictionaryEntry& entry : *entries) {
      // The key is pushed before it is checked, so the fault points at the entry and not at the
      // object around it.
      path_.push_back("." + std::string(entry.key));
      if (entry.key.empty()) return Fail("a name must not be empty");
      std::string data;
      if (!entry.value.AsString(&data)) return Fail("must be a string");
      (*out)[base::ConvertUtf8ToWide(entry.key)] = data;
      Leave();
    }
    Leave();
    return true;
  }

  // Used for the top-level "monitors" and for the input entry of that type. The caller has entered
  // the key, so the faults below are reported under the caller's path.
  bool ReadMonitors(const base::Value& value, std::vector<win::MonitorDescription>* monitors) {
    const bool read = ReadEach(value, [&](const base::Value& entry) {
      const base::ValueDictionary* dictionary;
      if (!entry.AsDictionary(&dictionary)) return Fail("must be an object");
      if (!OnlyKeys(*dictionary, {"bounds", "workArea", "scale", "rotation", "touch"})) {
        return false;
      }
      win::MonitorDescription monitor;
      if (!Rect(*dictionary, "bounds", &monitor.bounds)) {
        return error_->empty() ? Fail("needs \"bounds\"") : false;
      }
      // Without "workArea" the whole monitor is work area. Rect overwrites this when the key is
      // present and valid, so the default has to be set first.
      monitor.work_area = monitor.bounds;
      Rect(*dictionary, "workArea", &monitor.work_area);
      const base::Value* scale;
      if (Enter("scale", *dictionary, &scale)) {
        if (!scale->AsDouble(&monitor.scale)) return Fail("must be a number");
        // Written as !(scale > 0) so that a NaN would be refused too, which scale <= 0 would let
        // through.
        if (!(monitor.scale > 0) || monitor.scale > 8) return Fail("must be above 0, at most 8");
        Leave();
      }
      // The range check alone would let 45 pass; the remainder leaves 0, 90, 180 and 270. An
      // absent rotation skips the test and keeps the default.
      if (Integer(*dictionary, "rotation", 0, 270, &monitor.rotation) &&
          monitor.rotation % 90 != 0) {
        path_.push_back(".rotation");
        return Fail("must be 0, 90, 180 or 270");
      }
      Boolean(*dictionary, "touch", &monitor.touch);
      if (!error_->empty()) return false;
      const win::RECT& work = monitor.work_area;
      const win::RECT& bounds = monitor.bounds;
      // Compared edge by edge, and touching edges are allowed: in bounds of [0, 0, 1920, 1080], a
      // work area of [0, 0, 1920, 1040] passes, while [0, 40, 1920, 1080] ends at 1120 and fails.
      if (work.left < bounds.left || work.top < bounds.top || work.right > bounds.right ||
          work.bottom > bounds.bottom) {
        path_.push_back(".workArea");
        return Fail("must lie within the bounds");
      }
      // Added once the monitor has passed its checks, so unlike ReadListOf this list holds no
      // half-read elements.
      monitors->push_back(monitor);
      return true;
    });
    if (!read) return false;
    // An empty list is refused, which lets ApplyDesktopScenario take an empty vector to mean that
    // the file named no monitors.
    if (monitors->empty()) return Fail("must name at least one monitor");
    return true;
  }

  bool ReadDialog(const base::Value& value, win::DialogAnswer* answer) {
    const base::ValueDictionary* dictionary;
    if (!value.AsDictionary(&dictionary)) return Fail("must be an object");
    if (!OnlyKeys(*dictionary, {"kind", "title", "text", "cancel", "paths", "button", "checked",
                                "colour", "color", "customColors", "value"})) {
      return false;
    }
    std::string kind;
    if (!Utf8Text(*dictionary, "kind", &kind)) {
      return error_->empty() ? Fail("needs \"kind\"") : false;
    }
    static const std::map<std::string, win::DialogKind> kKinds = {
        {"open-file", win::DialogKind::kOpenFile},
        {"save-file", win::DialogKind::kSaveFile},
        {"pick-folder", win::DialogKind::kPickFolder},
        {"message-box", win::DialogKind::kMessageBox},
        {"color", win::DialogKind::kColor},
        {"print", win::DialogKind::kPrint},
        {"text-input", win::DialogKind::kTextInput}};
    auto found = kKinds.find(kind);
    if (found == kKinds.end()) {
      path_.push_back(".kind");
      return Fail("unknown dialog kind \"" + kind + "\"");
    }
    answer->kind = found->second;
    // The title and text are optional, as is everything below but the kind. Their faults are
    // gathered in error_ and decide the final return.
    Text(*dictionary, "title", &answer->title_contains);
    Text(*dictionary, "text", &answer->text_contains);
    Boolean(*dictionary, "cancel", &answer->cancelled);
    // A common button's result id (1 to 11) or a custom button's id (100 + its label's index).
    if (Integer(*dictionary, "button", 1, 1099, &answer->button) && answer->button > 11 &&
        answer->button < 100) {
      path_.push_back(".button");
      return Fail("must be from 1 to 11 or from 100 to 1099");
    }
    bool checked = false;
    // Read through a local so that answer->checked is assigned just when the key is present and
    // valid; otherwise the member stays as constructed.
    if (error_->empty() && Boolean(*dictionary, "checked", &checked)) answer->checked = checked;
    if (error_->empty() && !ReadColorAnswer(*dictionary, answer)) return false;
    // A text input's answer: the text left in its field.
    std::u16string typed;
    if (error_->empty() && Text(*dictionary, "value", &typed)) answer->value = std::move(typed);
    const base::Value* paths;
    // ReadEach reports its own faults under "$.dialogs[n].paths[m]", so the lambda has just the
    // type to check. The order of the paths is kept.
    if (error_->empty() && Enter("paths", *dictionary, &paths)) {
      if (!ReadEach(*paths, [&](const base::Value& path) {
            std::u16string text;
            if (!path.AsString(&text)) return Fail("must be a string");
            answer->paths.push_back(text);
            return true;
          })) {
        return false;
      }
      Leave();
    }
    return error_->empty();
  }

  // A colour dialog's answer: "colour" (or "color") and "customColors", up to 16 colours.
  bool ReadColorAnswer(const base::ValueDictionary& dictionary, win::DialogAnswer* answer) {
    uint32_t argb = 0;
    // Both spellings are accepted. When a file gives both, "color" wins because it is read second.
    for (const char* key : {"colour", "color"}) {
      if (error_->empty() && Color(dictionary, key, &argb)) answer->color = ToColorRef(argb);
    }
    const base::Value* colors;
    if (!error_->empty() || !Enter("customColors", dictionary, &colors)) return error_->empty();
    // Engaged even for an empty list, so "customColors": [] differs from leaving the key out.
    answer->custom_colors.emplace();
    if (!ReadEach(*colors, [&](const base::Value& color) {
          std::string text;
          if (!color.AsString(&text) || !ParseScenarioColor(text, &argb)) {
            return Fail("must be a colour \"#rrggbb\" or \"#aarrggbb\"");
          }
          answer->custom_colors->push_back(ToColorRef(argb));
          return true;
        })) {
      return false;
    }
    // Counted after reading, when the path is back at ".customColors", so the fault names the list
    // and not an element.
    if (answer->custom_colors->size() > 16) return Fail("must hold at most 16 colours");
    Leave();
    return true;
  }
  // Swaps red and blue and drops the alpha, since the dialog's colours are 0x00BBGGRR: 0xFF112233
  // gives 0x330000 | 0x2200 | 0x11 = 0x00332211.
  static uint32_t ToColorRef(uint32_t argb) {
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
  }

  bool Key(const base::ValueDictionary& dictionary, win::UINT* key) {
    std::string name;
    if (!Utf8Text(dictionary, "key", &name)) {
      return error_->empty() ? Fail("needs \"key\"") : false;
    }
    *key = VirtualKeyFromName(name);
    // 0 is VirtualKeyFromName's answer for an unknown name, so a key stored by this method is
    // nonzero when it returns true.
    if (*key == 0) {
      path_.push_back(".key");
      return Fail("unknown key name \"" + name + "\"");
    }
    return true;
  }

  // {"command": 7, "eventFlags": 2} chooses an item; {"dismiss": true} closes the popup.
  bool ReadMenuAnswer(const base::Value& value, MenuAnswer* answer) {
    const base::ValueDictionary* dictionary;
    if (!value.AsDictionary(&dictionary)) return Fail("must be an object");
    if (!OnlyKeys(*dictionary, {"command", "eventFlags", "dismiss", "pointer"})) return false;
    Boolean(*dictionary, "dismiss", &answer->dismiss);
    // "pointer": [[x, y], ...], screen points the pointer passes over while the popup is open.
    const base::Value* points;
    if (error_->empty() && Enter("pointer", *dictionary, &points)) {
      if (!ReadEach(*points, [&](const base::Value& point) {
            const base::ValueList* pair;
            double x = 0;
            double y = 0;
            // The size is tested before the elements are looked up, and the limits before the
            // casts to int below.
            if (!point.AsList(&pair) || pair->size() != 2 || !pair->LookupDoubleAt(0, &x) ||
                !pair->LookupDoubleAt(1, &y) || x != std::floor(x) || y != std::floor(y) ||
                std::fabs(x) > 1000000 || std::fabs(y) > 1000000) {
              return Fail("must be [x, y] with whole numbers");
            }
            answer->pointer.push_back(win::POINT{static_cast<int>(x), static_cast<int>(y)});
            return true;
          })) {
        return false;
      }
      Leave();
    }
    int number = 0;
    // The presence of a command is kept apart from its value, because the full int range is
    // allowed and no number is left over to mean "none".
    const bool has_command = Integer(*dictionary, "command", INT32_MIN, INT32_MAX, &number);
    if (has_command) answer->command_id = number;
    if (Integer(*dictionary, "eventFlags", 0, 0xFFFF, &number)) answer->event_flags = number;
    if (!error_->empty()) return false;
    // Equal flags mean both or neither. {"command": 7} gives true and false and passes,
    // {"dismiss": true} gives false and true and passes; {} and a command together with "dismiss":
    // true are refused. The fault check above has to come first, or a faulty command would be
    // taken for an absent one.
    if (has_command == answer->dismiss) {
      return Fail("needs either \"command\" or \"dismiss\": true");
    }
    return true;
  }

  bool ReadHotKey(const base::Value& value, ScenarioHotKey* hot_key) {
    const base::ValueDictionary* dictionary;
    if (!value.AsDictionary(&dictionary)) return Fail("must be an object");
    if (!OnlyKeys(*dictionary, {"modifiers", "key"})) return false;
    if (!Key(*dictionary, &hot_key->key)) return false;
    const base::Value* modifiers;
    // A hot key may have no modifiers, in which case the member keeps its initial value.
    if (!Enter("modifiers", *dictionary, &modifiers)) return true;
    static const std::map<std::string, win::UINT> kModifiers = {{"alt", win::kModAlt},
                                                                {"ctrl", win::kModControl},
                                                                {"shift", win::kModShift},
                                                                {"win", win::kModWin}};
    if (!ReadEach(*modifiers, [&](const base::Value& entry) {
          std::string name;
          if (!entry.AsString(&name)) return Fail("must be a string");
          auto found = kModifiers.find(name);
          if (found == kModifiers.end()) return Fail("unknown modifier \"" + name + "\"");
          // The flags are combined with OR, so the order of the names does not matter and a
          // repeated one changes nothing.
          hot_key->modifiers |= found->second;
          return true;
        })) {
      return false;
    }
    Leave();
    return true;
  }

  bool ReadInput(const base::Value& value, ScenarioInputEntry* entry) {
    const base::ValueDictionary* dictionary;
    if (!value.AsDictionary(&dictionary)) return Fail("must be an object");
    // This is the union of the members of all input types. A key that belongs to another type,
    // such as "delta" on a "move", therefore passes here and is simply not read.
    if (!OnlyKeys(*dictionary, {"whenVisible", "after",     "type",   "key",          "down",
                                "x",           "y",         "button", "delta",        "command",
                                "monitors",    "path",      "url",    "running",      "id",
                                "state",       "event",     "color",  "highContrast", "action",
                                "phase",       "horizontal"})) {
      return false;
    }
    Text(*dictionary, "whenVisible", &entry->when_visible);
    // The wait runs from 0 to 600000 ms, ten minutes. Like "whenVisible" it is read ahead of the
    // type, so it applies to entries of each type.
    Integer(*dictionary, "after", 0, 600000, &entry->after_ms);
    std::string type;
    if (error_->empty() && !Utf8Text(*dictionary, "type", &type)) {
      return error_->empty() ? Fail("needs \"type\"") : false;
    }
    if (!error_->empty()) return false;
    // From here on the type chooses the branch. The types that are not injected input store their
    // own member and return early, leaving entry->input as constructed.
    if (type == "open-file" || type == "open-url" || type == "activate") {
      return ReadApplicationRequest(*dictionary, type, entry);
    }
    if (type == "screenReader") {
      bool running = false;
      if (!Boolean(*dictionary, "running", &running)) {
        return error_->empty() ? Fail("needs \"running\"") : false;
      }
      entry->screen_reader = running;
      return true;
    }
    if (type == "power") return ReadPowerEvent(*dictionary, entry);
    if (type == "notificationIcon") return ReadNotificationIconEntry(*dictionary, entry);
    if (type == "taskbarRestart") {
      entry->taskbar_restart = true;
      return true;
    }
    if (type == "accentColor") {
      uint32_t argb = 0;
      if (!Color(*dictionary, "color", &argb)) {
        return error_->empty() ? Fail("needs \"color\"") : false;
      }
      entry->accent_color = argb;
      return true;
    }
    if (type == "settingChange") {
      // The entry is marked as a setting change whether or not "highContrast" is given. The
      // optional member is stored apart, so a plain notification can be told from one that turns
      // the contrast on or off.
      entry->setting_change = true;
      bool on = false;
      if (Boolean(*dictionary, "highContrast", &on)) entry->high_contrast = on;
      return error_->empty();
    }
    if (type == "failNextIconAdd") {
      entry->fail_next_icon_add = true;
      return true;
    }
    if (type == "toast") return ReadToastEntry(*dictionary, entry);
    if (type == "failNextToastNotifier") {
      entry->fail_next_toast_notifier = true;
      return true;
    }
    if (type == "thumbnail") {
      int id = 0;
      if (!Integer(*dictionary, "id", 0, 0xFFFF, &id)) {
        return error_->empty() ? Fail("needs \"id\"") : false;
      }
      entry->thumbnail_button = static_cast<win::UINT>(id);
      return true;
    }
    // Built in a local and copied to the entry at the very end, so a fault in one of its members
    // leaves entry->input untouched.
    win::InjectedInput input;
    if (type == "monitors") {
      const base::Value* monitors;
      // Enter fails solely for an absent key, so no look at error_ is needed before this message,
      // unlike with the typed helpers.
      if (!Enter("monitors", *dictionary, &monitors)) return Fail("needs \"monitors\"");
      if (!ReadMonitors(*monitors, &entry->monitors)) return false;
      Leave();
      return true;
    }
    // The point is read for each of the remaining types, keys and application commands included;
    // absent coordinates keep the defaults of InjectedInput.
    Integer(*dictionary, "x", -1000000, 1000000, &input.point.x);
    Integer(*dictionary, "y", -1000000, 1000000, &input.point.y);
    if (type == "key") {
      input.kind = win::InjectedInput::kKey;
      if (!Key(*dictionary, &input.key)) return false;
      Boolean(*dictionary, "down", &input.down);
    } else if (type == "move") {
      input.kind = win::InjectedInput::kMouseMove;
    } else if (type == "click" || type == "press" || type == "release") {
      input.kind = win::InjectedInput::kMouseButton;
      // "click" stands for both halves of a button action, "press" and "release" for one each. For
      // a click, `down` below is true, so button_half is what tells it from a press.
      entry->button_half = type == "press"     ? ScenarioButtonHalf::kPress
                           : type == "release" ? ScenarioButtonHalf::kRelease
                                               : ScenarioButtonHalf::kBoth;
      input.down = type != "release";
      // The left button is the default, so "button" may be left out, and naming "left" changes
      // nothing. The other two names replace the key.
      input.key = win::kVkLButton;
      std::string button;
      if (Utf8Text(*dictionary, "button", &button)) {
        if (button == "right") {
          input.key = win::kVkRButton;
        } else if (button == "middle") {
          input.key = win::kVkMButton;
        } else if (button != "left") {
          path_.push_back(".button");
          return Fail("must be \"left\", \"right\" or \"middle\"");
        }
      }
    } else if (type == "wheel") {
      input.kind = win::InjectedInput::kWheel;
      Integer(*dictionary, "delta", -32768, 32767, &input.value);
      Boolean(*dictionary, "horizontal", &input.horizontal);
    } else if (type == "touch") {
      std::string phase;
      if (!Utf8Text(*dictionary, "phase", &phase)) {
        return error_->empty() ? Fail("needs \"phase\"") : false;
      }
      if (phase == "down") {
        input.kind = win::InjectedInput::kTouchDown;
      } else if (phase == "move") {
        input.kind = win::InjectedInput::kTouchMove;
      } else if (phase == "up") {
        input.kind = win::InjectedInput::kTouchUp;
      } else {
        path_.push_back(".phase");
        return Fail("must be \"down\", \"move\" or \"up\"");
      }
      // `value` is shared between the kinds: the contact's id for a touch, the delta for a wheel
      // and the command number for an application command. The kind must be looked at before it is
      // interpreted.
      Integer(*dictionary, "id", 0, 0xFFFF, &input.value);
    } else if (type == "command") {
      input.kind = win::InjectedInput::kAppCommand;
      if (!Integer(*dictionary, "command", 1, 0x0FFF, &input.value)) {
        return error_->empty() ? Fail("needs \"command\"") : false;
      }
    } else {
      path_.push_back(".type");
      return Fail("unknown input type \"" + type + "\"");
    }
    // Collects the faults of the members whose results were ignored above, such as "x", "down" or
    // "delta".
    if (!error_->empty()) return false;
    entry->input = input;
    return true;
  }

  bool ReadPowerEvent(const base::ValueDictionary& dictionary, ScenarioInputEntry* entry) {
    static constexpr struct {
      const char* name;
      ScenarioPowerEvent event;
    } kEvents[] = {{"suspend", ScenarioPowerEvent::kSuspend},
                   {"resume", ScenarioPowerEvent::kResume},
                   {"battery", ScenarioPowerEvent::kBattery},
                   {"mains", ScenarioPowerEvent::kMains}};
    std::string state;
    if (!Utf8Text(dictionary, "state", &state)) {
      return error_->empty() ? Fail("needs \"state\"") : false;
    }
    for (const auto& known : kEvents) {
      if (state != known.name) continue;
      entry->power = known.event;
      return true;
    }
    // No name matched. The message lists the names by hand, so it has to be extended together with
    // kEvents.
    path_.push_back(".state");
    return Fail("must be \"suspend\", \"resume\", \"battery\" or \"mains\"");
  }

  // {"type": "toast", "id": 1, "action": "activate"}
  bool ReadToastEntry(const base::ValueDictionary& dictionary, ScenarioInputEntry* entry) {
    // Taken before a member is entered, so the path is the entry's own, such as "a.json:
    // $.input[4]". It keeps the place in the file available after reading is over.
    entry->where = file_name_ + ": " + Path();
    int id = 0;
    if (!Integer(dictionary, "id", 1, INT32_MAX, &id)) {
      return error_->empty() ? Fail("needs \"id\"") : false;
    }
    entry->toast = id;
    std::string action;
    if (!Utf8Text(dictionary, "action", &action)) {
      return error_->empty() ? Fail("needs \"action\"") : false;
    }
    static const std::map<std::string, ScenarioToastAction> kActions = {
        {"activate", ScenarioToastAction::kActivate},
        {"dismiss", ScenarioToastAction::kDismiss},
        {"fail", ScenarioToastAction::kFail}};
    auto found = kActions.find(action);
    if (found == kActions.end()) {
      path_.push_back(".action");
      return Fail("unknown toast action \"" + action + "\"");
    }
    entry->toast_action = found->second;
    return true;
  }

  // {"type": "notificationIcon", "id": 3, "event": "click"}
  bool ReadNotificationIconEntry(const base::ValueDictionary& dictionary,
                                 ScenarioInputEntry* entry) {
    // As for a toast, this has to precede the member reads to name the entry itself.
    entry->where = file_name_ + ": " + Path();
    int id = 0;
    if (!Integer(dictionary, "id", 0, INT32_MAX, &id)) {
      return error_->empty() ? Fail("needs \"id\"") : false;
    }
    entry->notification_icon = static_cast<win::UINT>(id);
    std::string event;
    if (!Utf8Text(dictionary, "event", &event)) {
      return error_->empty() ? Fail("needs \"event\"") : false;
    }
    static const std::map<std::string, win::NotificationAreaEvent> kEvents = {
        {"click", win::NotificationAreaEvent::kClick},
        {"doubleClick", win::NotificationAreaEvent::kDoubleClick},
        {"rightClick", win::NotificationAreaEvent::kRightClick},
        {"contextMenu", win::NotificationAreaEvent::kContextMenu},
        {"balloonShown", win::NotificationAreaEvent::kBalloonShown},
        {"balloonClicked", win::NotificationAreaEvent::kBalloonClicked},
        {"balloonTimedOut", win::NotificationAreaEvent::kBalloonTimedOut}};
    auto found = kEvents.find(event);
    if (found == kEvents.end()) {
      path_.push_back(".event");
      return Fail("unknown notification-area event \"" + event + "\"");
    }
    entry->notification_event = found->second;
    return true;
  }

  bool ReadApplicationRequest(const base::ValueDictionary& dictionary, const std::string& type,
                              ScenarioInputEntry* entry) {
    // An "activate" request enters neither branch below and is stored as default-constructed, so
    // it depends on the defaults of ApplicationRequest.
    ApplicationRequest request;
    if (type == "open-file") {
      request.kind = ApplicationRequest::kOpenFile;
      if (!Text(dictionary, "path", &request.target)) {
        return error_->empty() ? Fail("needs \"path\"") : false;
      }
      // The test for empty comes first because the next one reads the first character. A relative
      // path is refused rather than resolved next to the scenario, as an image name would be.
      if (request.target.empty() || request.target[0] != u'/') {
        path_.push_back(".path");
        return Fail("must be an absolute path");
      }
    } else if (type == "open-url") {
      request.kind = ApplicationRequest::kOpenUrl;
      if (!Text(dictionary, "url", &request.target)) {
        return error_->empty() ? Fail("needs \"url\"") : false;
      }
      if (request.target.empty()) {
        path_.push_back(".url");
        return Fail("must not be empty");
      }
    }
    entry->request = request;
    return true;
  }

  // A reference and a raw pointer, neither owned: a reader is meant to live no longer than the
  // call that created it, as in ReadDesktopScenario.
  const std::string& file_name_;
  std::string* error_;
  // The keys and indexes entered so far, outermost first. Balanced by Enter or push_back with
  // Leave on success, and left as it stands after a fault.
  std::vector<std::string> path_;
};

// Puts the scenario's clipboard contents on the clipboard as one change.
void WriteScenarioClipboard(const ScenarioClipboard& contents) {
  // One writer serves all the formats, so they go through a single batch instead of each replacing
  // the one before.
  ClipboardWriteBatch writer(kClipboardBufferStandard);
  if (contents.text) writer.WriteText(*contents.text);
  if (contents.html) writer.WriteHtml(*contents.html, contents.html_source);
  if (contents.rtf) writer.WriteRtf(*contents.rtf);
  // The custom entries are packed into one blob under a single clipboard format, and no such
  // format is written when there are none.
  if (!contents.custom.empty()) {
    base::MessageBuffer blob;
    WriteCustomDataMap(contents.custom, &blob);
    // The string is built with an explicit length because the packed bytes may contain zeros.
    writer.WriteData(Clipboard::CustomDataFormat(), std::string(blob.header(), blob.total_size()));
  }
  // The named formats are registered here, at the time of writing, as the scenario holds just
  // their names.
  for (const auto& [name, data] : contents.formats) {
    writer.WriteData(win::RegisterClipboardFormat(name), data);
  }
  if (!contents.image.IsNull()) writer.WriteImage(contents.image);
}

}  // namespace

// Returns 0 for a name it does not know. Single letters are accepted in either case, while longer
// names must match exactly: "Enter" is known, "enter" is not.
win::UINT VirtualKeyFromName(const std::string& name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'A' && c <= 'Z') return static_cast<win::UINT>(c);
    if (c >= 'a' && c <= 'z') return static_cast<win::UINT>(c - 'a' + 'A');
    if (c >= '0' && c <= '9') return static_cast<win::UINT>(c);
  }
  // A lone "F" has been handled as the letter above; two or three characters cover "F1" to "F24".
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    const int number = std::atoi(name.c_str() + 1);
    // atoi stops at the first character that is not a digit, so the number is turned back into
    // text and compared. That refuses "F05" and "F1x", which would otherwise pass as 5 and 1. "F5"
    // gives 0x70 + 4 = 0x74.
    if (number >= 1 && number <= 24 && std::to_string(number) == name.substr(1)) {
      return static_cast<win::UINT>(0x70 + number - 1);
    }
  }
  static const std::map<std::string, win::UINT> kNames = {
      {"Backspace", win::kVkBack},
      {"Tab", win::kVkTab},
      {"Enter", win::kVkReturn},
      {"Shift", win::kVkShift},
      {"Ctrl", win::kVkControl},
      {"Alt", win::kVkMenu},
      {"Escape", win::kVkEscape},
      {"Space", win::kVkSpace},
      {"PageUp", 0x21},
      {"PageDown", 0x22},
      {"End", 0x23},
      {"Home", 0x24},
      {"Left", 0x25},
      {"Up", 0x26},
      {"Right", 0x27},
      {"Down", 0x28},
      {"Insert", 0x2D},
      {"Delete", 0x2E},
      {"Win", win::kVkLWin},
      {";", 0xBA},
      {"=", 0xBB},
      {",", 0xBC},
      {"-", 0xBD},
      {".", 0xBE},
      {"/", 0xBF},
      {"`", 0xC0},
      {"[", 0xDB},
      {"\\", 0xDC},
      {"]", 0xDD},
      {"'", 0xDE},
  };
  auto found = kNames.find(name);
  return found == kNames.end() ? 0 : found->second;
}

// *argb is written on success alone. Six digits are taken as opaque, so "#1a2b3c" gives
// 0xFF1A2B3C, and "#801a2b3c" gives 0x801A2B3C.
bool ParseScenarioColor(const std::string& text, uint32_t* argb) {
  // The length test comes first, so text[0] is not read from an empty string. Lengths 7 and 9 are
  // the '#' with six or eight digits.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  uint32_t value = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    // Shifts in four bits a digit. Eight digits fill the 32 bits exactly, so none is lost.
    value = (value << 4) | digit;
  }
  *argb = text.size() == 7 ? 0xFF000000u | value : value;
  return true;
}

bool ReadDesktopScenario(const std::string& file_name, const std::string& text,
                         DesktopScenario* scenario, std::string* error) {
  // Needed before the reader is built: Fail keeps an earlier message, so leftover text would hide
  // the real fault and make a good file look faulty.
  error->clear();
  std::string message;
  std::unique_ptr<base::Value> top =
      base::ReadJsonReportingErrors(text, 0, nullptr, &message, nullptr, nullptr);
  if (!top) {
    *error = file_name + ": not JSON: " + message;
    return false;
  }
  // Read into a local that is moved out at the end, so the caller's scenario is unchanged when
  // this returns false.
  DesktopScenario read;
  ScenarioReader reader(file_name, error);
  if (!reader.ReadTop(*top, &read)) return false;
  *scenario = std::move(read);
  return true;
}

// The name is passed on as given. It starts the messages, and its folder is where relative image
// names are looked up.
bool ReadDesktopScenarioFile(const std::string& file_name, DesktopScenario* scenario,
                             std::string* error) {
  std::ifstream file(file_name, std::ios::binary);
  if (!file) {
    *error = file_name + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  // Read as binary, so the bytes reach the JSON reader unchanged. An empty file gives empty text,
  // and judging that is left to the reader.
  text << file.rdbuf();
  return ReadDesktopScenario(file_name, text.str(), scenario, error);
}

// Members the file did not set are mostly skipped, leaving the desktop's own state. The clock is
// switched before the other calls, so they run with the virtual clock already in place.
// scenario.input is not used here.
void ApplyDesktopScenario(const DesktopScenario& scenario) {
  if (scenario.virtual_clock_start) win::UseVirtualClock(*scenario.virtual_clock_start);
  if (scenario.os_version_class) base::OverrideOsVersionClass(*scenario.os_version_class);
  if (!scenario.monitors.empty()) win::SetDesktopMonitors(scenario.monitors);
  for (const win::DialogAnswer& answer : scenario.dialogs) {
    win::DialogResponder::Get().AddAnswer(answer);
  }
  for (const ScenarioHotKey& hot_key : scenario.held_hot_keys) {
    win::HoldHotKeyElsewhere(hot_key.modifiers, hot_key.key);
  }
  if (scenario.clipboard) WriteScenarioClipboard(*scenario.clipboard);
  // These three are plain flags, so they are set on each call, also when the file did not mention
  // them. The two "unavailable" flags are inverted for setters that take availability.
  win::SetScreenReaderRunning(scenario.screen_reader);
  win::SetTaskbarAvailable(!scenario.taskbar_unavailable);
  win::SetSpeechVoiceAvailable(!scenario.speech_unavailable);
  for (const MenuAnswer& answer : scenario.menus) AddMenuAnswer(answer);
  // System colours were converted to 0x00BBGGRR when they were read, whereas the accent colour
  // below is still ARGB; the two must not be exchanged.
  for (const auto& [index, color] : scenario.system_colors) {
    win::SetDesktopSystemColor(index, color);
  }
  if (scenario.accent_color) win::SetDesktopAccentColor(*scenario.accent_color);
  // Audio and video are set together, so a file that lists just one kind passes an empty list for
  // the other.
  if (scenario.capture_devices) {
    SetCaptureDevices(scenario.capture_devices->audio, scenario.capture_devices->video);
  }
  if (scenario.printers) win::SetPrinters(*scenario.printers);
}

}  // namespace runtime_base
