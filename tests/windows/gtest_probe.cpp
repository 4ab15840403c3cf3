// Proves the cross-built GoogleTest and GoogleMock link and run under Wine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class Source {
 public:
  virtual ~Source() = default;
  virtual std::string Name() const = 0;
};

class MockSource : public Source {
 public:
  MOCK_METHOD(std::string, Name, (), (const, override));
};

TEST(GTestProbe, MockAnswers) {
  MockSource source;
  EXPECT_CALL(source, Name()).WillOnce(testing::Return("./user_ver"));
  EXPECT_THAT(source.Name(), testing::StartsWith("./"));
}

}  // namespace
