// The headless desktop's clipboard: one process-wide store of data by clipboard format, with a
// sequence number that counts every change.
//
//   win::OpenClipboard();                       // one writer at a time
//   win::EmptyClipboard();
//   win::SetClipboardData(win::kClipboardUnicodeText, bytes);
//   win::CloseClipboard();
//   std::string data;
//   if (win::GetClipboardData(win::kClipboardUnicodeText, &data)) ...
//
// Formats are numbers: the standard ones below, and registered ones (RegisterClipboardFormat
// gives each name one id from 0xC000 up, the same id for the same name, compared without case).
// Data is bytes; what they mean is the format's business. OpenClipboard waits while another
// thread holds the clipboard open; emptying and setting data need it open. Every EmptyClipboard
// and SetClipboardData raises the sequence number by one. All operations take one lock; any
// thread.

#ifndef WIN_DESKTOP_CLIPBOARD_H_
#define WIN_DESKTOP_CLIPBOARD_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace win {

inline constexpr uint32_t kClipboardText = 1;
inline constexpr uint32_t kClipboardUnicodeText = 13;
inline constexpr uint32_t kFirstRegisteredClipboardFormat = 0xC000;

// 0 for an empty name.
uint32_t RegisterClipboardFormat(const std::u16string& name);
// The registered name of `format`; false for a standard or unknown format.
bool GetClipboardFormatName(uint32_t format, std::u16string* name);

void OpenClipboard();
void CloseClipboard();
// Both false when the clipboard is not open on this thread.
bool EmptyClipboard();
bool SetClipboardData(uint32_t format, const std::string& data);

bool IsClipboardFormatAvailable(uint32_t format);
// The formats that hold data, in ascending order: the first after `format` (0 starts), 0 after
// the last.
uint32_t EnumClipboardFormats(uint32_t format);
bool GetClipboardData(uint32_t format, std::string* data);
uint32_t GetClipboardSequenceNumber();
// The formats that hold data, in increasing order.
std::vector<uint32_t> GetClipboardFormats();

}  // namespace win

#endif  // WIN_DESKTOP_CLIPBOARD_H_
