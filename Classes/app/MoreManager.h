#pragma once
// The more-games page: whether it has something to show, and its download connection.
namespace vantelo {

class MoreManager {
 public:
  static MoreManager* getInstance();
  static void closeInstance();
  // Ends a download of the more-games screen still in progress (none is kept open today).
  static void closeDownloadConnection();

  bool isMoreViewOk() const { return m_bViewOk; }
  void setMoreViewOk(bool ok) { m_bViewOk = ok; }

 private:
  bool m_bViewOk = false;
};

}  // namespace vantelo
