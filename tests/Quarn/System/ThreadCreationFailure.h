#pragma once

#include <pthread.h>

namespace QuarnTest {

// Makes every thread created with default attributes fail (their stack cannot be reserved)
// for the lifetime of the object.
class CThreadCreationFailure
{
public:
    CThreadCreationFailure()
    {
        pthread_getattr_default_np(&saved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, static_cast<size_t>(1) << 46);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~CThreadCreationFailure()
    {
        pthread_setattr_default_np(&saved);
        pthread_attr_destroy(&saved);
    }

private:
    pthread_attr_t saved;
};

}  // namespace QuarnTest
