#include "quilldash/links.hpp"

#include <gtest/gtest.h>

namespace quilldash {
namespace {

TEST(StylesheetLinks, CollectsAbsoluteStylesheetHrefsInDocumentOrder) {
    platform::html::Document doc = platform::html::Document::parse(R"(<html><head>
      <link rel="Alternate StyleSheet" href="https://cdn.example/alt.css">
      <link rel="stylesheet" href="/relative.css">
      <link rel="icon" href="https://cdn.example/icon.png">
      <link href="https://cdn.example/no-rel.css">
      <link rel="stylesheet" href="http://a">
      <link rel="stylesheet" href="HTTPS://cdn.example/caps.css">
      <link rel="stylesheet" href=" https://cdn.example/space.css">
      <link rel="STYLESHEET" href="http://cdn.example/plain.css?v=1 ">
    </head><body><div><link rel="stylesheet" href="https://cdn.example/body.css"></div></body></html>)");
    std::vector<std::string> links{"kept"};
    collect_stylesheet_links(doc.document_node(), links);
    EXPECT_EQ(links, (std::vector<std::string>{"kept", "https://cdn.example/alt.css", "http://a", "http://cdn.example/plain.css?v=1 ",
                                               "https://cdn.example/body.css"}));
}

}  // namespace
}  // namespace quilldash
