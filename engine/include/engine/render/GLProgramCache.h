#pragma once
// Programs by name; the built-in ones are always there.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class GLProgram;

class GLProgramCache {
 public:
  static GLProgramCache* getInstance();
  static void destroyInstance();

  // Looked up without building a string, so drawing code may call it every frame.
  GLProgram* getProgram(std::string_view name) const;
  void addProgram(GLProgram* program, const std::string& name);  // retained
  // Builds every program for the context current now (each is otherwise built on its first use),
  // so that the first frame to draw with one does not compile it. Nothing without a context.
  void buildAll();

  ~GLProgramCache();

 private:
  GLProgramCache();
  std::map<std::string, GLProgram*, std::less<>> m_programs;
};

}  // namespace engine
