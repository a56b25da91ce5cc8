#pragma once
// One annotation of a float, kept in unzoomed image pixels so it stays on the same content at every zoom.
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct PointF {
  double x = 0;
  double y = 0;
  bool operator==(const PointF&) const = default;
};

struct AnnotationItem {
  AnnotationItem() = default;
  AnnotationItem(std::string tool, std::vector<PointF> coords, std::string color = "#FF0000", int thickness = 2,
                 std::vector<int> dash = {}, std::string text = {}, int font_size = 14, std::string anchor = "nw")
      : tool(std::move(tool)), coords(std::move(coords)), color(std::move(color)), thickness(thickness),
        dash(std::move(dash)), text(std::move(text)), font_size(font_size), anchor(std::move(anchor)) {}

  std::string tool;            // "rect", "ellipse", "line", "arrow", "pencil", "marker" or "text"
  std::vector<PointF> coords;  // two points for shapes and lines, the stroke for pencil and marker, one for text
  std::string color = "#FF0000";
  int thickness = 2;           // line width at zoom 1; a text carries its font size here too
  std::vector<int> dash;       // dash and gap in canvas pixels, never zoomed; empty draws solid
  std::string text;
  int font_size = 14;          // text size in points at zoom 1
  std::string anchor = "nw";   // which point of the text's box lies on coords[0]
  bool operator==(const AnnotationItem&) const = default;
};

}  // namespace qv
