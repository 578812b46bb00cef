# The rules engine as the shot series builds it: the engine without its link to the application
# manager (the series brings a silent one), the table glue and the vector helpers. Paths are
# relative to Classes/. One list for the main build and for the stand-alone cross builds.
set(SHOT_SERIES_ENGINE_SOURCES
  pool/Ball3GameEngine.cpp
  pool/Ball3GameEngineGeometry.cpp
  pool/Ball3GameEngineRules.cpp
  pool/B2Lib/B2DebugDraw.cpp
  pool/B2Lib/B2Table.cpp
  utils/VecUtils.cpp)
