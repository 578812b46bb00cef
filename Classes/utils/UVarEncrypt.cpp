/*
 * Stores named values in a map with both the key and the value base64-encoded. The setters all end
 * in SetVar and the value getters all start from GetVar, with integers travelling between them as
 * decimal text. Setting a name again replaces its value.
 */
#include "utils/UVarEncrypt.h"

#include <cstdio>
#include <cstdlib>

#include "utils/base64.h"

namespace {
std::string encodeText(const std::string& s) {
  return base64_encode(reinterpret_cast<const unsigned char*>(s.data()), static_cast<unsigned int>(s.size()));
}
}  // namespace

void UVarEncrypt::SetVar(const std::string& name, const void* bytes, unsigned int length) {
  m_vars[encodeText(name)] = base64_encode(static_cast<const unsigned char*>(bytes), length);
}

void UVarEncrypt::SetVarString(const std::string& name, const std::string& text) {
  SetVar(name, text.data(), static_cast<unsigned int>(text.size()));
}

void UVarEncrypt::SetVarInt32(const std::string& name, int n) {
  // The longest 32-bit value, -2147483648, takes 11 characters plus the terminating zero.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  SetVarString(name, buf);
}

void UVarEncrypt::SetVarInt64(const std::string& name, long long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", n);
  SetVarString(name, buf);
}

std::string UVarEncrypt::GetVar(const std::string& name) const {
  auto it = m_vars.find(encodeText(name));
  if (it == m_vars.end()) return std::string();
  return base64_decode(it->second);
}

std::string UVarEncrypt::GetVarString(const std::string& name) const { return GetVar(name); }

int UVarEncrypt::GetVarInt32(const std::string& name) const {
  // The temporary string from GetVar lives until the full expression ends, so strtol reads a valid
  // buffer.
  return static_cast<int>(std::strtol(GetVar(name).c_str(), nullptr, 10));
}

long long UVarEncrypt::GetVarInt64(const std::string& name) const {
  return std::strtoll(GetVar(name).c_str(), nullptr, 10);
}

// Tells a name never set from one holding empty text or 0, which the getters return alike.
bool UVarEncrypt::HasVar(const std::string& name) const { return m_vars.count(encodeText(name)) != 0; }

void UVarEncrypt::Clear() { m_vars.clear(); }
