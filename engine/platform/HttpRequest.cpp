/*
 * Makes heap requests whose first reference is autoreleased.
 */
#include "engine/platform/HttpRequest.h"

namespace qx {

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    // Callers must not release this reference themselves.
    request->autorelease();
    return request;
}

} // namespace qx
