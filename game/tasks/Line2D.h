#pragma once
#include <glm/glm.hpp>

namespace nb {

// A segment in screen coordinates (z is ignored) with a crossing test, for placing markers where a
// line leaves the screen.
class Line2D {
public:
    static constexpr int COLINE = 0;
    static constexpr int CROSS = 1;
    static constexpr int PARALLEL = 2;
    static constexpr int NOT_CROSS = 3;

    glm::vec3 point1{0};
    glm::vec3 point2{0};

    Line2D(glm::vec3 point1, glm::vec3 point2);

    // One of the four results above; `intersectantPoint` is the crossing for CROSS, else (0, 0).
    int Intersection(const Line2D& otherLine, glm::vec2& intersectantPoint) const;

private:
    void calcCoefficient();
    bool checkCross(glm::vec3 sp1, glm::vec3 ep1, glm::vec3 sp2, glm::vec3 ep2) const;
    bool isDoubleEqualZero(double data) const;

    double EPS = 1e-4;
    float A = 0, B = 0, C = 0; // A·x + B·y + C = 0
};

} // namespace nb
