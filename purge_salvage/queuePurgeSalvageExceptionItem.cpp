/*
 * Builds a queue message that keeps its own copy of the failure alongside the type and text.
 */
#include "queuePurgeSalvageExceptionItem.h"

#include <utility>

queuePurgeSalvageExceptionItem::queuePurgeSalvageExceptionItem(int type, const bcpException& exception,
                                                               std::string text)
    : queuePurgeSalvageItem(type, std::move(text)), m_exception(exception) {}
