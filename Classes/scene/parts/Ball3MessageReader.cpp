#include "scene/parts/Ball3MessageReader.h"

#include <json/json.h>

#include <cmath>
#include <limits>

#include "app/JsonText.h"
#include "match/Ball3GameManager.h"
#include "utils/utils.h"

namespace vantelo {

namespace {

// A member as a float: 0 when missing or not a number, NaN when the number has no finite float.
float memberFloat(const Json::Value& object, const char* key) {
  const Json::Value& v = object[key];
  if (!v.isNumeric()) return 0.0f;
  const double d = v.asDouble();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nanf("");
  return static_cast<float>(d);
}

bool finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// An integer member: missing, not an integer or out of range reads as `fallback`.
int memberInt(const Json::Value& object, const char* key, int fallback) {
  const Json::Value& v = object[key];
  if (v.isInt()) return v.asInt();
  if (v.isUInt() || v.isInt64() || v.isUInt64() || v.isDouble()) {
    const double d = v.asDouble();
    if (std::isfinite(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
      return static_cast<int>(d);
    }
  }
  return fallback;
}

bool memberBool(const Json::Value& object, const char* key) {
  const Json::Value& v = object[key];
  return v.isBool() && v.asBool();
}

}  // namespace

Ball3MessageReader::Result Ball3MessageReader::read(const std::string& text, Ball3GameManager& m) {
  Result r;
  Json::Value msg;
  if (!parseJsonText(text, msg) || !msg.isObject()) return r;
  r.parsed = true;
  const Json::Value& c = msg["command"];
  const std::string command = c.isString() ? c.asString() : std::string();
  auto is = [&command](const char* name) { return utils::iequals(command, name); };

  if (is("ping")) {
    r.what = ForScreen::Ping;
  } else if (is("pingack")) {
    r.what = ForScreen::PingAck;
  } else if (is("sendmydata")) {
    // The application manager keeps the opponent's names.
  } else if (is("sendsavedata")) {
    r.what = ForScreen::OppRecord;
    r.win3 = memberInt(msg, "win3", 0);
    r.lose3 = memberInt(msg, "lose3", 0);
    r.win4 = memberInt(msg, "win4", 0);
    r.lose4 = memberInt(msg, "lose4", 0);
  } else if (is("msg_main_init")) {
    const float x = memberFloat(msg, "x");
    const float y = memberFloat(msg, "y");
    if (!finite(x, y)) return r;
    m.receiveOpening(x, y);
    r.what = ForScreen::Opening;
  } else if (is("msg_main_init_end")) {
    m.setOpeningEnd();
  } else if (is("msg_main_ball")) {
    const int index = memberInt(msg, "index", -1);
    const float x = memberFloat(msg, "x");
    const float y = memberFloat(msg, "y");
    if (index < 0 || index > 3 || !finite(x, y)) return r;
    m.receiveBallPos(index, x, y);
  } else if (is("msg_main_control")) {
    m.setControlMsg(memberFloat(msg, "cue_x"), memberFloat(msg, "cue_y"), memberFloat(msg, "cue_ang"),
                    memberFloat(msg, "spin_x"), memberFloat(msg, "spin_y"), memberInt(msg, "power", 0));
  } else if (is("msg_main_trunend")) {
    const Json::Value& list = msg["balllist"];
    // The count may claim more entries than the list holds; only those present are read.
    const int count = memberInt(msg, "ballcnt", 0);
    const int present = list.isArray() ? static_cast<int>(list.size()) : 0;
    const int n = count < present ? count : present;
    auto entry = [&list](int i, int& index) -> const Json::Value* {
      const Json::Value& ball = list[static_cast<Json::ArrayIndex>(i)];
      if (!ball.isObject()) return nullptr;
      index = memberInt(ball, "index", -1);
      return index >= 0 && index <= 3 ? &ball : nullptr;
    };
    // A position that is not a finite number spoils the whole turn end, not just its ball.
    for (int i = 0; i < n; ++i) {
      int index = -1;
      const Json::Value* ball = entry(i, index);
      if (ball && !finite(memberFloat(*ball, "ball_x"), memberFloat(*ball, "ball_y"))) return r;
    }
    for (int i = 0; i < n; ++i) {
      int index = -1;
      const Json::Value* ball = entry(i, index);
      if (!ball) continue;
      m.setRecvBall(index, memberFloat(*ball, "ball_x"), memberFloat(*ball, "ball_y"), memberBool(*ball, "alive"));
    }
    m.setTurnEndReceived(true);
  } else if (is("msg_main_trunend_Ack")) {
    m.receiveTurnEndAck();
  } else if (is("msg_main_targethole")) {
    r.what = ForScreen::TargetHole;
    r.targetHole = memberInt(msg, "targetHoleIndex", 0);
  } else if (is("msg_main_timeover")) {
    m.setTimeOver(TIMEOVER_AIM);
  } else if (is("msg_main_pause")) {
    m.setPause();
  } else if (is("msg_main_resume")) {
    m.setResume();
  } else if (is("msg_main_giveup")) {
    m.setGiveup(true);
  } else if (is("msg_main_retry")) {
    m.setOppRetry(true);
  }
  return r;
}

}  // namespace vantelo
