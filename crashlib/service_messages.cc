#include "crashlib/service_messages.h"

#include <string.h>

namespace crashlib {
namespace {

ServiceMessageHeader MakeHeader(ServiceMessageType type, uint32_t count) {
  return ServiceMessageHeader{kServiceMessageMagic, kServiceProtocolVersion,
                              static_cast<uint16_t>(type), count, 0};
}

bool ReadHeader(const uint8_t* data, size_t size, ServiceMessageHeader* header) {
  if (data == nullptr || size < sizeof(*header) || size > kMaximumServiceMessageBytes) {
    return false;
  }
  memcpy(header, data, sizeof(*header));
  return header->magic == kServiceMessageMagic && header->version == kServiceProtocolVersion;
}

// A fixed-size message of `type` without entries.
template <typename Message>
bool ParseFixed(const uint8_t* data, size_t size, ServiceMessageType type, Message* message) {
  ServiceMessageHeader header;
  if (!ReadHeader(data, size, &header) || size != sizeof(Message) ||
      header.type != static_cast<uint16_t>(type) || header.count != 0) {
    return false;
  }
  memcpy(message, data, sizeof(Message));
  return true;
}

}  // namespace

std::string EncodeRegistration(const CustomInfo& info) {
  const size_t count = info.entries == nullptr                  ? 0
                       : info.count < kMaximumRegisteredEntries ? static_cast<size_t>(info.count)
                                                                : kMaximumRegisteredEntries;
  const ServiceMessageHeader header =
      MakeHeader(ServiceMessageType::kRegister, static_cast<uint32_t>(count));
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof(header));
  if (count > 0) {
    bytes.append(reinterpret_cast<const char*>(info.entries), count * sizeof(CustomInfoEntry));
  }
  return bytes;
}

bool ParseRegistration(const uint8_t* data, size_t size, std::vector<CustomInfoEntry>* entries,
                       std::string* error) {
  ServiceMessageHeader header;
  if (!ReadHeader(data, size, &header)) {
    *error = "not a message of this protocol";
    return false;
  }
  if (header.type != static_cast<uint16_t>(ServiceMessageType::kRegister)) {
    *error = "not a registration";
    return false;
  }
  // The count must describe exactly the bytes that follow the header.
  const size_t room = size - sizeof(header);
  if (header.count > kMaximumRegisteredEntries ||
      room != static_cast<size_t>(header.count) * sizeof(CustomInfoEntry)) {
    *error = "the registration's entry count " + std::to_string(header.count) +
             " does not match its " + std::to_string(room) + " bytes";
    return false;
  }
  entries->resize(header.count);
  if (header.count > 0) memcpy(entries->data(), data + sizeof(header), room);
  return true;
}

RegisteredMessage MakeRegisteredMessage(uint32_t service_process_id) {
  return RegisteredMessage{MakeHeader(ServiceMessageType::kRegistered, 0), service_process_id, 0};
}

bool ParseRegisteredMessage(const uint8_t* data, size_t size, RegisteredMessage* message) {
  return ParseFixed(data, size, ServiceMessageType::kRegistered, message);
}

DumpRequestMessage MakeDumpRequestMessage(uint32_t thread_id, int32_t signal_number,
                                          int32_t signal_code, uint64_t fault_address,
                                          const ThreadRegisters* context) {
  DumpRequestMessage message;
  memset(&message, 0, sizeof(message));
  message.header = MakeHeader(ServiceMessageType::kDumpRequest, 0);
  message.thread_id = thread_id;
  message.signal_number = signal_number;
  message.signal_code = signal_code;
  message.fault_address = fault_address;
  if (context != nullptr) {
    message.has_context = 1;
    message.context = *context;
  }
  return message;
}

bool ParseDumpRequestMessage(const uint8_t* data, size_t size, DumpRequestMessage* message) {
  return ParseFixed(data, size, ServiceMessageType::kDumpRequest, message) &&
         message->has_context <= 1;
}

DumpDoneMessage MakeDumpDoneMessage(bool succeeded, const char* dump_id) {
  DumpDoneMessage message;
  memset(&message, 0, sizeof(message));
  message.header = MakeHeader(ServiceMessageType::kDumpDone, 0);
  message.succeeded = succeeded ? 1 : 0;
  if (dump_id != nullptr) memcpy(message.dump_id, dump_id, kDumpIdLength);
  return message;
}

bool ParseDumpDoneMessage(const uint8_t* data, size_t size, DumpDoneMessage* message) {
  return ParseFixed(data, size, ServiceMessageType::kDumpDone, message) && message->succeeded <= 1;
}

bool PeekServiceMessageType(const uint8_t* data, size_t size, ServiceMessageType* type) {
  ServiceMessageHeader header;
  if (!ReadHeader(data, size, &header)) return false;
  *type = static_cast<ServiceMessageType>(header.type);
  return true;
}

}  // namespace crashlib
