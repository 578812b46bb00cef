#pragma once

#include <map>
#include <string>

// Key/value store that keeps names and values base64-encoded in memory, so that numbers and
// texts never sit there in plain form.
class UVarEncrypt {
 public:
  UVarEncrypt() = default;
  virtual ~UVarEncrypt() = default;

  void SetVar(const std::string& name, const void* bytes, unsigned int length);
  void SetVarString(const std::string& name, const std::string& text);
  void SetVarInt32(const std::string& name, int n);
  void SetVarInt64(const std::string& name, long long n);

  std::string GetVar(const std::string& name) const;  // empty when never set
  std::string GetVarString(const std::string& name) const;
  int GetVarInt32(const std::string& name) const;  // leading decimal digits, 0 for none
  long long GetVarInt64(const std::string& name) const;

  bool HasVar(const std::string& name) const;
  void Clear();

 protected:
  std::map<std::string, std::string> m_vars;  // base64(name) -> base64(bytes)
};
