/*
 * Decides how two segments meet and computes the point. The constructor derives the line
 * coefficients from the end points; Intersection first asks checkCross whether the segments touch
 * at all, then solves the two line equations.
 */
#include "game/tasks/Line2D.h"

#include <algorithm>
#include <cmath>

namespace nb {

namespace {

float Cross(glm::vec2 u, glm::vec2 v) {
    return u.x * v.y - u.y * v.x;
}

} // namespace

Line2D::Line2D(glm::vec3 p1, glm::vec3 p2) : point1(p1), point2(p2) {
    calcCoefficient();
}

void Line2D::calcCoefficient() {
    A = point2.y - point1.y;
    B = point1.x - point2.x;
    C = point1.y * point2.x - point1.x * point2.y;
}

bool Line2D::checkCross(glm::vec3 sp1, glm::vec3 ep1, glm::vec3 sp2, glm::vec3 ep2) const {
    // Bounding boxes that don't overlap rule out a crossing. This also excludes separate segments
    // on one line, whose cross products below would all be zero and pass.
    if (std::max(sp1.x, ep1.x) < std::min(sp2.x, ep2.x) || std::min(sp1.x, ep1.x) > std::max(sp2.x, ep2.x) ||
        std::max(sp1.y, ep1.y) < std::min(sp2.y, ep2.y) || std::min(sp1.y, ep1.y) > std::max(sp2.y, ep2.y))
        return false;
    glm::vec2 s1(sp1), e1(ep1), s2(sp2), e2(ep2);
    // Each segment's ends lie on both sides of (or on) the other's line; touching counts.
    return Cross(s1 - s2, e2 - s2) * Cross(e2 - s2, e1 - s2) >= 0 &&
           Cross(s2 - s1, e1 - s1) * Cross(e1 - s1, e2 - s1) >= 0;
}

bool Line2D::isDoubleEqualZero(double data) const {
    return EPS >= double(std::fabs(float(data)));
}

int Line2D::Intersection(const Line2D& other, glm::vec2& p) const {
    p = glm::vec2(0);
    if (!checkCross(point1, point2, other.point1, other.point2)) return NOT_CROSS;
    float A1 = A, B1 = B, C1 = C, A2 = other.A, B2 = other.B, C2 = other.C;
    if (isDoubleEqualZero(A1 * B2 - B1 * A2))
        return isDoubleEqualZero((A1 + B1) * C2 - (A2 + B2) * C1) ? COLINE : PARALLEL;
    // For (0,0)-(4,4) and (0,4)-(4,0), the coefficients are 4, -4, 0 and -4, -4, 16, so x = 64 /
    // 32 = 2 and y = 64 / 32 = 2.
    p.x = (B2 * C1 - B1 * C2) / (B1 * A2 - B2 * A1);
    p.y = (A1 * C2 - A2 * C1) / (A2 * B1 - A1 * B2);
    return CROSS;
}

} // namespace nb
